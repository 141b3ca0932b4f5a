#pragma once

// The engine's video as frames in memory, independent of any widget, so that it exists before a
// page does and survives the move of its views between page and full screen. With OpenGL the
// engine renders on a context of its own over an offscreen surface into a framebuffer; where the
// platform has no OpenGL (the offscreen platform) the engine's software renderer draws into the
// image directly. Each new frame is kept as a QImage and announced with frameReady().
//
// Views: MpvVideoOutput::createView gives a widget that paints the latest frame fitted inside
// itself on black, letter-boxed; several may show the same output.

#include <QImage>
#include <QObject>
#include <QSize>

#include <atomic>
#include <memory>

struct mpv_render_context;
class QOffscreenSurface;
class QOpenGLContext;
class QOpenGLFramebufferObject;
class QWidget;

namespace velmo {

class MpvPlayer;

struct VideoOutputConfiguration
{
    // The largest frame drawn; a smaller video is drawn at its own size.
    int width = 1280;
    int height = 720;
    double scale = 1.0;
    bool enableHardwareAcceleration = false;
};

class MpvVideoOutput : public QObject
{
    Q_OBJECT

public:
    enum class Renderer { openGl, software };

    // Binds a render context to the player's engine. Throws MpvError when none can be made.
    MpvVideoOutput(MpvPlayer &player, VideoOutputConfiguration configuration,
                   QObject *parent = nullptr);
    // Releases when not done yet.
    ~MpvVideoOutput() override;

    Renderer renderer() const { return m_renderer; }
    const VideoOutputConfiguration &configuration() const { return m_configuration; }
    // The latest frame; null before the first.
    const QImage &frame() const { return m_frame; }
    int framesRendered() const { return m_framesRendered; }

    // Frees the render context; the player may be disposed afterwards. A second call does
    // nothing.
    void release();
    bool isReleased() const { return m_context == nullptr; }

    // A view of the frames: a QOpenGLWidget with the OpenGL renderer, else a painted widget.
    // `keepAwake` holds the screen awake while the view is shown.
    QWidget *createView(QWidget *parent, bool keepAwake);

Q_SIGNALS:
    void frameReady();

private:
    void render();
    QSize targetSize() const;

    MpvPlayer &m_player;
    VideoOutputConfiguration m_configuration;
    Renderer m_renderer = Renderer::software;
    mpv_render_context *m_context = nullptr;
    std::unique_ptr<QOpenGLContext> m_glContext;
    std::unique_ptr<QOffscreenSurface> m_surface;
    std::unique_ptr<QOpenGLFramebufferObject> m_framebuffer;
    QImage m_frame;
    int m_framesRendered = 0;
    std::shared_ptr<struct MpvRenderRelay> m_relay;
};

} // namespace velmo
