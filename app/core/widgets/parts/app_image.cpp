#include "core/widgets/parts/app_image.h"

#include "core/config/constant.h"
#include "core/widgets/theme/theme.h"

#include <QImageReader>
#include <QPainter>

namespace velmo {

QImage readImageFile(const QString &path, std::optional<QSize> decodeSize)
{
    QImageReader reader(path);
    reader.setAutoTransform(true);
    if (decodeSize && decodeSize->isValid()) {
        const QSize full = reader.size();
        if (full.isValid() &&
            (full.width() > decodeSize->width() || full.height() > decodeSize->height()))
            reader.setScaledSize(full.scaled(*decodeSize, Qt::KeepAspectRatio));
    }
    return reader.read();
}

AppImage::AppImage(AppImageSources sources, AppImageOptions options, QWidget *parent)
    : QWidget(parent)
    , m_sources(std::move(sources))
    , m_options(std::move(options))
{
    Q_ASSERT(m_sources.defaultSource);
    if (m_options.size)
        setFixedSize(*m_options.size);
}

QString AppImage::effectiveUrl() const
{
    return m_options.resolve ? getImageUrl(m_address) : m_address;
}

bool AppImage::usesProxy() const
{
    return m_options.proxy && m_sources.proxySource && m_sources.shouldProxy &&
           m_sources.shouldProxy(effectiveUrl());
}

void AppImage::setAddress(const QString &address)
{
    m_address = address;
    m_image = QImage();
    m_error.reset();
    update();
    const QString url = effectiveUrl();
    if (url.isEmpty()) {
        m_generation.invalidate();
        fail(QStringLiteral("No image address"));
        return;
    }
    showOverlay(m_options.placeholder ? m_options.placeholder() : nullptr);
    ImageSource *source = usesProxy() ? m_sources.proxySource : m_sources.defaultSource;
    load(url, source, m_lifetime.token().with(m_generation.next(), "The app image"));
}

QCoro::Task<void> AppImage::load(QString url, ImageSource *source, LifetimeToken alive)
{
    QString path;
    QString failure;
    try {
        path = co_await source->imageFile(url);
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    }
    if (!alive)
        co_return;
    if (!failure.isEmpty()) {
        fail(failure);
        co_return;
    }
    QImage image = readImageFile(path, m_options.decodeSize);
    if (image.isNull()) {
        fail(QStringLiteral("The image cannot be read"));
        co_return;
    }
    m_image = std::move(image);
    showOverlay(nullptr);
    update();
    Q_EMIT imageLoaded();
}

void AppImage::fail(const QString &error)
{
    m_error = error;
    showOverlay(m_options.error ? m_options.error(error) : nullptr);
    update();
    Q_EMIT imageFailed(error);
}

void AppImage::showOverlay(QWidget *part)
{
    if (m_overlay && m_overlay != part)
        m_overlay->deleteLater();
    m_overlay = part;
    if (part) {
        part->setParent(this);
        part->setGeometry(rect());
        part->show();
    }
}

QSize AppImage::sizeHint() const
{
    if (m_options.size)
        return *m_options.size;
    if (!m_image.isNull())
        return m_image.size() / m_image.devicePixelRatio();
    return {};
}

void AppImage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_overlay)
        m_overlay->setGeometry(rect());
}

void AppImage::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (m_image.isNull()) {
        if (!m_overlay)
            painter.fillRect(rect(), Theme::of(this).colors.surfaceContainerHighest);
        return;
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform, m_options.smooth);
    const QSizeF source = m_image.size();
    const QRectF target = QRectF(rect());
    switch (m_options.fit) {
    case ImageFit::fill:
        painter.drawImage(target, m_image);
        break;
    case ImageFit::contain: {
        const QSizeF size = source.scaled(target.size(), Qt::KeepAspectRatio);
        painter.drawImage(QRectF(target.center() - QPointF(size.width(), size.height()) / 2, size),
                          m_image);
        break;
    }
    case ImageFit::cover: {
        // The middle of the image that has the part's aspect.
        const QSizeF cut = target.size().scaled(source, Qt::KeepAspectRatio);
        const QRectF from(
            QPointF((source.width() - cut.width()) / 2, (source.height() - cut.height()) / 2), cut);
        painter.drawImage(target, m_image, from);
        break;
    }
    }
}

} // namespace velmo
