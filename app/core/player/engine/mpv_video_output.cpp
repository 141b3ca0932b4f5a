#include "core/player/engine/mpv_video_output.h"

#include "core/player/engine/mpv_player.h"
#include "core/player/platform/screen_awake.h"

#include <QMetaObject>
#include <QMutex>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLWidget>
#include <QPainter>
#include <QPointer>
#include <QWidget>

#include <mpv/client.h>
#include <mpv/render.h>
#include <mpv/render_gl.h>

namespace velmo {

// The engine calls the update callback from its own threads; the relay queues one render on the
// output's thread while the output lives.
struct MpvRenderRelay
{
    QMutex mutex;
    QPointer<MpvVideoOutput> output;
    std::atomic<bool> queued{false};
    std::function<void()> render;

    static void update(void *data)
    {
        auto *relay = static_cast<MpvRenderRelay *>(data);
        if (relay->queued.exchange(true))
            return;
        QMutexLocker lock(&relay->mutex);
        if (MpvVideoOutput *target = relay->output.data()) {
            QMetaObject::invokeMethod(
                target,
                [relay] {
                    relay->queued = false;
                    if (relay->render)
                        relay->render();
                },
                Qt::QueuedConnection);
        }
    }
};

namespace {

void *glProcAddress(void *, const char *name)
{
    QOpenGLContext *context = QOpenGLContext::currentContext();
    return context ? reinterpret_cast<void *>(context->getProcAddress(name)) : nullptr;
}

QRect fittedRect(const QSize &frame, const QRect &area)
{
    if (frame.isEmpty() || area.isEmpty())
        return QRect();
    const QSize fitted = frame.scaled(area.size(), Qt::KeepAspectRatio);
    return QRect(area.x() + (area.width() - fitted.width()) / 2,
                 area.y() + (area.height() - fitted.height()) / 2, fitted.width(), fitted.height());
}

void paintFrame(QPainter &painter, const QRect &area, const QImage &frame)
{
    painter.fillRect(area, Qt::black);
    if (frame.isNull())
        return;
    // Low filtering quality: a plain scale.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(fittedRect(frame.size(), area), frame);
}

// Shared by both views: repaint on each frame, hold the screen awake while shown.
template<typename Base>
class FrameView : public Base
{
public:
    FrameView(MpvVideoOutput &output, QWidget *parent, bool keepAwake)
        : Base(parent)
        , m_output(&output)
        , m_keepAwake(keepAwake)
    {
        QObject::connect(&output, &MpvVideoOutput::frameReady, this, [this] { this->update(); });
        this->setAttribute(Qt::WA_OpaquePaintEvent);
        this->setMinimumSize(1, 1);
    }

protected:
    void paintFrameNow()
    {
        QPainter painter(this);
        paintFrame(painter, this->rect(), m_output ? m_output->frame() : QImage());
    }
    void showEvent(QShowEvent *event) override
    {
        Base::showEvent(event);
        if (m_keepAwake && !m_awake)
            m_awake = holdScreenAwake(QStringLiteral("Playing media"));
    }
    void hideEvent(QHideEvent *event) override
    {
        m_awake.reset();
        Base::hideEvent(event);
    }

private:
    QPointer<MpvVideoOutput> m_output;
    bool m_keepAwake;
    std::unique_ptr<ScreenAwakeHold> m_awake;
};

class GlVideoView final : public FrameView<QOpenGLWidget>
{
public:
    using FrameView::FrameView;

protected:
    void paintGL() override { paintFrameNow(); }
};

class PaintedVideoView final : public FrameView<QWidget>
{
public:
    using FrameView::FrameView;

protected:
    void paintEvent(QPaintEvent *) override { paintFrameNow(); }
};

} // namespace

MpvVideoOutput::MpvVideoOutput(MpvPlayer &player, VideoOutputConfiguration configuration,
                               QObject *parent)
    : QObject(parent)
    , m_player(player)
    , m_configuration(configuration)
{
    if (!player.handle())
        throw MpvError(QStringLiteral("video output"), QStringLiteral("the engine was disposed"));
    auto glContext = std::make_unique<QOpenGLContext>();
    auto surface = std::make_unique<QOffscreenSurface>();
    bool openGl = false;
    if (glContext->create()) {
        surface->setFormat(glContext->format());
        surface->create();
        openGl = surface->isValid() && glContext->makeCurrent(surface.get());
    }
    if (openGl) {
        mpv_opengl_init_params glInit{&glProcAddress, nullptr};
        int advanced = 0;
        mpv_render_param params[] = {
            {MPV_RENDER_PARAM_API_TYPE, const_cast<char *>(MPV_RENDER_API_TYPE_OPENGL)},
            {MPV_RENDER_PARAM_OPENGL_INIT_PARAMS, &glInit},
            {MPV_RENDER_PARAM_ADVANCED_CONTROL, &advanced},
            {MPV_RENDER_PARAM_INVALID, nullptr},
        };
        if (mpv_render_context_create(&m_context, player.handle(), params) >= 0) {
            m_renderer = Renderer::openGl;
            m_glContext = std::move(glContext);
            m_surface = std::move(surface);
        } else {
            glContext->doneCurrent();
            m_context = nullptr;
        }
    }
    if (!m_context) {
        mpv_render_param params[] = {
            {MPV_RENDER_PARAM_API_TYPE, const_cast<char *>(MPV_RENDER_API_TYPE_SW)},
            {MPV_RENDER_PARAM_INVALID, nullptr},
        };
        if (const int status = mpv_render_context_create(&m_context, player.handle(), params);
            status < 0) {
            m_context = nullptr;
            throw MpvError(QStringLiteral("video output"),
                           QString::fromUtf8(mpv_error_string(status)));
        }
        m_renderer = Renderer::software;
    }
    m_relay = std::make_shared<MpvRenderRelay>();
    m_relay->output = this;
    m_relay->render = [this] { render(); };
    mpv_render_context_set_update_callback(m_context, &MpvRenderRelay::update, m_relay.get());
}

MpvVideoOutput::~MpvVideoOutput()
{
    release();
}

void MpvVideoOutput::release()
{
    if (!m_context)
        return;
    mpv_render_context_set_update_callback(m_context, nullptr, nullptr);
    {
        QMutexLocker lock(&m_relay->mutex);
        m_relay->output = nullptr;
        m_relay->render = nullptr;
    }
    if (m_glContext)
        m_glContext->makeCurrent(m_surface.get());
    mpv_render_context_free(std::exchange(m_context, nullptr));
    if (m_glContext) {
        m_framebuffer.reset();
        m_glContext->doneCurrent();
    }
}

QSize MpvVideoOutput::targetSize() const
{
    const QSize box(qMax(1, int(m_configuration.width * m_configuration.scale)),
                    qMax(1, int(m_configuration.height * m_configuration.scale)));
    const MpvVideoParams &params = m_player.videoParams();
    const QSize video(int(params.integer("dw").value_or(params.integer("w").value_or(0))),
                      int(params.integer("dh").value_or(params.integer("h").value_or(0))));
    if (video.isEmpty())
        return box;
    if (video.width() <= box.width() && video.height() <= box.height())
        return video;
    return video.scaled(box, Qt::KeepAspectRatio);
}

void MpvVideoOutput::render()
{
    if (!m_context)
        return;
    if (!(mpv_render_context_update(m_context) & MPV_RENDER_UPDATE_FRAME))
        return;
    const QSize size = targetSize();
    int block = 0;
    if (m_renderer == Renderer::openGl) {
        if (!m_glContext->makeCurrent(m_surface.get()))
            return;
        if (!m_framebuffer || m_framebuffer->size() != size)
            m_framebuffer = std::make_unique<QOpenGLFramebufferObject>(size);
        mpv_opengl_fbo target{int(m_framebuffer->handle()), size.width(), size.height(), 0};
        int flip = 1;
        mpv_render_param params[] = {
            {MPV_RENDER_PARAM_OPENGL_FBO, &target},
            {MPV_RENDER_PARAM_FLIP_Y, &flip},
            {MPV_RENDER_PARAM_BLOCK_FOR_TARGET_TIME, &block},
            {MPV_RENDER_PARAM_INVALID, nullptr},
        };
        if (mpv_render_context_render(m_context, params) < 0)
            return;
        m_frame = m_framebuffer->toImage(false);
        m_glContext->doneCurrent();
    } else {
        QImage image(size, QImage::Format_RGB32);
        int dimensions[2] = {size.width(), size.height()};
        size_t stride = size_t(image.bytesPerLine());
        // Format_RGB32 holds 0xffRRGGBB words: blue, green, red, unused in memory order.
        char format[] = "bgr0";
        mpv_render_param params[] = {
            {MPV_RENDER_PARAM_SW_SIZE, dimensions},
            {MPV_RENDER_PARAM_SW_FORMAT, format},
            {MPV_RENDER_PARAM_SW_STRIDE, &stride},
            {MPV_RENDER_PARAM_SW_POINTER, image.bits()},
            {MPV_RENDER_PARAM_BLOCK_FOR_TARGET_TIME, &block},
            {MPV_RENDER_PARAM_INVALID, nullptr},
        };
        if (mpv_render_context_render(m_context, params) < 0)
            return;
        m_frame = std::move(image);
    }
    ++m_framesRendered;
    Q_EMIT frameReady();
}

QWidget *MpvVideoOutput::createView(QWidget *parent, bool keepAwake)
{
    if (m_renderer == Renderer::openGl)
        return new GlVideoView(*this, parent, keepAwake);
    return new PaintedVideoView(*this, parent, keepAwake);
}

} // namespace velmo
