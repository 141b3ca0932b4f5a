#include "core/widgets/parts/asset_images.h"

#include <QPainter>
#include <QSvgRenderer>

namespace velmo {

namespace {

QRectF fitted(const QSizeF &source, const QRectF &bounds, ImageFit fit, Qt::Alignment alignment)
{
    if (source.isEmpty() || fit == ImageFit::fill)
        return bounds;
    const QSizeF size =
        source.scaled(bounds.size(), fit == ImageFit::cover ? Qt::KeepAspectRatioByExpanding
                                                            : Qt::KeepAspectRatio);
    qreal x = bounds.left() + (bounds.width() - size.width()) / 2;
    qreal y = bounds.top() + (bounds.height() - size.height()) / 2;
    if (alignment & Qt::AlignLeft)
        x = bounds.left();
    else if (alignment & Qt::AlignRight)
        x = bounds.right() - size.width();
    if (alignment & Qt::AlignTop)
        y = bounds.top();
    else if (alignment & Qt::AlignBottom)
        y = bounds.bottom() - size.height();
    return QRectF(QPointF(x, y), size);
}

void applySize(QWidget &widget, const QSize &natural, std::optional<int> width,
               std::optional<int> height)
{
    if (width)
        widget.setFixedWidth(*width);
    if (height)
        widget.setFixedHeight(*height);
    if (!width && !height && !natural.isEmpty())
        widget.setFixedSize(natural);
}

class SvgPicture : public QWidget
{
public:
    SvgPicture(const QString &path, ImageFit fit, std::optional<QColor> colorFilter)
        : m_renderer(path)
        , m_fit(fit)
        , m_colorFilter(colorFilter)
    {}
    QSize naturalSize() const { return m_renderer.defaultSize(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (!m_renderer.isValid())
            return;
        const QRectF target =
            fitted(m_renderer.defaultSize(), QRectF(rect()), m_fit, Qt::AlignCenter);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setClipRect(rect());
        if (!m_colorFilter) {
            m_renderer.render(&painter, target);
            return;
        }
        const qreal ratio = devicePixelRatioF();
        QImage layer(size() * ratio, QImage::Format_ARGB32_Premultiplied);
        layer.setDevicePixelRatio(ratio);
        layer.fill(Qt::transparent);
        QPainter inner(&layer);
        inner.setRenderHint(QPainter::Antialiasing);
        m_renderer.render(&inner, target);
        inner.setCompositionMode(QPainter::CompositionMode_SourceIn);
        inner.fillRect(QRectF(rect()), *m_colorFilter);
        inner.end();
        painter.drawImage(QPointF(0, 0), layer);
    }

private:
    mutable QSvgRenderer m_renderer;
    ImageFit m_fit;
    std::optional<QColor> m_colorFilter;
};

class RasterPicture : public QWidget
{
public:
    RasterPicture(QImage image, ImageFit fit, Qt::Alignment alignment)
        : m_image(std::move(image))
        , m_fit(fit)
        , m_alignment(alignment)
    {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (m_image.isNull())
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.setClipRect(rect());
        painter.drawImage(fitted(m_image.size(), QRectF(rect()), m_fit, m_alignment), m_image);
    }

private:
    QImage m_image;
    ImageFit m_fit;
    Qt::Alignment m_alignment;
};

} // namespace

QWidget *SvgGenImage::svg(std::optional<int> width, std::optional<int> height, ImageFit fit,
                          std::optional<QColor> colorFilter) const
{
    auto *picture = new SvgPicture(m_path, fit, colorFilter);
    picture->setObjectName(QStringLiteral("SvgGenImage"));
    applySize(*picture, picture->naturalSize(), width, height);
    return picture;
}

QWidget *AssetGenImage::image(std::optional<int> width, std::optional<int> height, ImageFit fit,
                              Qt::Alignment alignment, bool excludeFromSemantics) const
{
    const QImage decoded = provider();
    auto *picture = new RasterPicture(decoded, fit, alignment);
    picture->setObjectName(QStringLiteral("AssetGenImage"));
    if (excludeFromSemantics)
        picture->setAccessibleName(QString());
    else
        picture->setAccessibleName(m_path);
    applySize(*picture, decoded.size(), width, height);
    return picture;
}

QImage AssetGenImage::provider() const
{
    return QImage(m_path);
}

} // namespace velmo
