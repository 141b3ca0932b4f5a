#pragma once

// An image from an address: resolved to a full image address (CDN paths become CDN image
// addresses) when asked, fetched through the proxy image cache when asked and the proxy rule
// says so (else through the default cache), decoded at most at the decode size, and drawn at
// its fit. A placeholder shows while it loads and an error part when it cannot be had; both
// are built by the caller or drawn as a plain surface.

#include "core/async/generation.h"
#include "core/async/lifetime_guard.h"
#include "core/services/image_source.h"

#include <QImage>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace velmo {

// The image caches an AppImage may read from, and the rule that picks the proxy one. The root
// makes them once (the default file cache, the proxy image cache, and the rule over the
// YouTube proxy and the user's "proxy other hosts" choice).
struct AppImageSources
{
    ImageSource *defaultSource = nullptr;
    // The default source serves every address when none.
    ImageSource *proxySource = nullptr;
    std::function<bool(const QString &address)> shouldProxy = {};
};

enum class ImageFit { cover, contain, fill };

struct AppImageOptions
{
    // Whether the address goes through getImageUrl first.
    bool resolve = true;
    // Whether the proxy rule may send the address through the proxy cache.
    bool proxy = false;
    ImageFit fit = ImageFit::cover;
    // Smooth scaling; the low filter quality draws the nearest pixels.
    bool smooth = true;
    // The largest size, in pixels, the image is decoded at (its aspect kept).
    std::optional<QSize> decodeSize = std::nullopt;
    // Fixed size of the part, when given.
    std::optional<QSize> size = std::nullopt;
    std::function<QWidget *()> placeholder = {};
    std::function<QWidget *(const QString &error)> error = {};
};

class AppImage : public QWidget
{
    Q_OBJECT

public:
    AppImage(AppImageSources sources, AppImageOptions options = {}, QWidget *parent = nullptr);

    void setAddress(const QString &address);
    const QString &address() const { return m_address; }
    // The address fetched: resolved when asked.
    QString effectiveUrl() const;
    // Whether the proxy cache serves this image.
    bool usesProxy() const;

    bool hasImage() const { return !m_image.isNull(); }
    bool hasError() const { return m_error.has_value(); }
    const QImage &image() const { return m_image; }

    QSize sizeHint() const override;

Q_SIGNALS:
    void imageLoaded();
    void imageFailed(const QString &error);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QCoro::Task<void> load(QString url, ImageSource *source, LifetimeToken alive);
    void showOverlay(QWidget *part);
    void fail(const QString &error);

    AppImageSources m_sources;
    AppImageOptions m_options;
    QString m_address;
    QImage m_image;
    std::optional<QString> m_error;
    QPointer<QWidget> m_overlay;
    Generation m_generation;
    LifetimeGuard m_lifetime{"The app image"};
};

// Reads an image file, decoded at most at `decodeSize` with its aspect kept; null when it
// cannot be read.
QImage readImageFile(const QString &path, std::optional<QSize> decodeSize);

} // namespace velmo
