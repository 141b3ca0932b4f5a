#include "core/widgets/icons/icons.h"

#include "core/widgets/paint_util.h"
#include "core/widgets/theme/theme.h"

#include <QFile>
#include <QGlyphRun>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QRawFont>
#include <QSvgRenderer>

#include <memory>

namespace velmo {

namespace {

// The font's data, read once from the resources. The two Tabler fonts carry the same family
// name, so they are used as raw fonts rather than through the font database.
const QByteArray &fontData(IconFont font)
{
    static const QByteArray outline = [] {
        QFile file(QStringLiteral(":/velmo/icons/tabler/tabler-icons.ttf"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    static const QByteArray filled = [] {
        QFile file(QStringLiteral(":/velmo/icons/tabler/tabler-icons-filled.ttf"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    return font == IconFont::tabler ? outline : filled;
}

QSvgRenderer *svgRenderer(const QString &path)
{
    // Only the GUI thread paints; the renderers live as long as the program.
    static QHash<QString, std::shared_ptr<QSvgRenderer>> renderers;
    auto it = renderers.find(path);
    if (it == renderers.end())
        it = renderers.insert(path, std::make_shared<QSvgRenderer>(path));
    return it->get();
}

} // namespace

QString IconGlyph::svgPath() const
{
    return QStringLiteral(":/velmo/icons/solar/%1.svg").arg(QLatin1StringView(svgName));
}

QString IconGlyph::text() const
{
    const char32_t point = codePoint;
    return QString::fromUcs4(&point, 1);
}

const QList<Icons::Entry> &Icons::all()
{
    static const QList<Entry> entries = {
        {"home", home},
        {"discover", discover},
        {"streak", streak},
        {"libraryFolder", libraryFolder},
        {"bookmarkFilled", bookmarkFilled},
        {"userFilled", userFilled},
        {"databaseFilled", databaseFilled},
        {"circleCheckFilled", circleCheckFilled},
        {"circleArrowDownFilled", circleArrowDownFilled},
        {"alertCircleFilled", alertCircleFilled},
        {"circleXFilled", circleXFilled},
        {"sidebarCollapse", sidebarCollapse},
        {"sidebarExpand", sidebarExpand},
        {"repeatOnce", repeatOnce},
        {"repeat", repeat},
        {"refresh", refresh},
        {"check", check},
        {"arrowRight", arrowRight},
        {"arrowDown", arrowDown},
        {"abLoop", abLoop},
        {"circle", circle},
        {"alertCircle", alertCircle},
        {"circleCheck", circleCheck},
        {"circleMinus", circleMinus},
        {"dots", dots},
        {"userCircle", userCircle},
        {"logout", logout},
        {"folder", folder},
        {"music", music},
        {"file", file},
        {"photoOff", photoOff},
        {"infoCircle", infoCircle},
        {"sparkles", sparkles},
        {"chevronLeft", chevronLeft},
        {"chevronRight", chevronRight},
        {"search", search},
        {"close", close},
        {"fileSearch", fileSearch},
        {"podcast", podcast},
        {"cards", cards},
        {"textPlus", textPlus},
        {"vocabulary", vocabulary},
        {"listSearch", listSearch},
        {"filter", filter},
        {"chevronUp", chevronUp},
        {"chevronDown", chevronDown},
        {"flame", flame},
        {"calendarStats", calendarStats},
        {"clock", clock},
        {"externalLink", externalLink},
        {"deviceMobile", deviceMobile},
        {"brandAndroid", brandAndroid},
        {"brandGoogle", brandGoogle},
        {"brandWechat", brandWechat},
        {"deviceLaptop", deviceLaptop},
        {"deviceDesktop", deviceDesktop},
        {"devices", devices},
        {"star", star},
        {"cameraSpark", cameraSpark},
        {"announcement", announcement},
        {"update", update},
    };
    return entries;
}

std::optional<IconGlyph> brandPictureGlyph(const QString &assetPath)
{
    if (assetPath == QLatin1String("assets/images/icon/google.svg"))
        return Icons::brandGoogle;
    if (assetPath == QLatin1String("assets/images/icon/wechat.svg"))
        return Icons::brandWechat;
    return std::nullopt;
}

QRawFont iconRawFont(IconFont font, qreal pixelSize)
{
    // Raw fonts belong to the thread that made them: one cache per thread, one entry per font.
    thread_local QHash<int, QRawFont> fonts;
    QRawFont &raw = fonts[int(font)];
    if (!raw.isValid())
        raw.loadFromData(fontData(font), std::max<qreal>(1, pixelSize), QFont::PreferNoHinting);
    if (raw.isValid() && raw.pixelSize() != pixelSize)
        raw.setPixelSize(std::max<qreal>(1, pixelSize));
    return raw;
}

bool iconGlyphExists(const IconGlyph &glyph)
{
    if (glyph.kind == IconGlyph::Kind::svg)
        return glyph.svgName && QFile::exists(glyph.svgPath()) &&
               svgRenderer(glyph.svgPath())->isValid();
    const QRawFont raw = iconRawFont(glyph.font, 24);
    return raw.isValid() && raw.supportsCharacter(glyph.codePoint);
}

void paintIcon(QPainter &painter, const QRectF &rect, const IconGlyph &glyph, const QColor &color)
{
    const qreal side = std::min(rect.width(), rect.height());
    if (side <= 0)
        return;
    const QRectF square(rect.center().x() - side / 2, rect.center().y() - side / 2, side, side);
    if (glyph.kind == IconGlyph::Kind::svg) {
        const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
        painter.drawPixmap(square, iconPixmap(glyph, qCeil(side), color, ratio),
                           QRectF(QPointF(), QSizeF(qCeil(side), qCeil(side)) * ratio));
        return;
    }
    const QRawFont raw = iconRawFont(glyph.font, side);
    const QString text = glyph.text();
    const QList<quint32> indexes = raw.glyphIndexesForString(text);
    if (indexes.size() != 1 || indexes.first() == 0)
        return;
    const QList<QPointF> advances = raw.advancesForGlyphIndexes(indexes);
    const qreal advance = advances.isEmpty() ? side : advances.first().x();
    // The glyph's em box centred in the square: the baseline under the ascent.
    const qreal height = raw.ascent() + raw.descent();
    const QPointF origin(square.left() + (side - advance) / 2,
                         square.top() + (side - height) / 2 + raw.ascent());
    QGlyphRun run;
    run.setRawFont(raw);
    run.setGlyphIndexes(indexes);
    run.setPositions({QPointF(0, 0)});
    painter.save();
    painter.setPen(color);
    painter.drawGlyphRun(origin, run);
    painter.restore();
}

QPixmap iconPixmap(const IconGlyph &glyph, int size, const QColor &color, qreal devicePixelRatio)
{
    const int pixels = std::max(1, qCeil(size * devicePixelRatio));
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        if (glyph.kind == IconGlyph::Kind::svg) {
            svgRenderer(glyph.svgPath())->render(&painter, QRectF(0, 0, pixels, pixels));
            // The picture is black: take its shape in the colour.
            painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
            painter.fillRect(image.rect(), color);
        } else {
            paintIcon(painter, QRectF(0, 0, pixels, pixels), glyph, color);
        }
    }
    QPixmap pixmap = QPixmap::fromImage(std::move(image));
    pixmap.setDevicePixelRatio(devicePixelRatio);
    return pixmap;
}

AppIcon::AppIcon(IconGlyph glyph, int size, std::optional<QColor> color, QWidget *parent)
    : QWidget(parent)
    , m_glyph(glyph)
    , m_size(size)
    , m_color(std::move(color))
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void AppIcon::setGlyph(IconGlyph glyph)
{
    m_glyph = glyph;
    update();
}

void AppIcon::setColor(std::optional<QColor> color)
{
    m_color = std::move(color);
    update();
}

void AppIcon::setColorOf(std::function<QColor(const Theme &)> colorOf)
{
    m_colorOf = std::move(colorOf);
    update();
}

void AppIcon::setIconSize(int size)
{
    m_size = size;
    updateGeometry();
    update();
}

QSize AppIcon::sizeHint() const
{
    return {m_size, m_size};
}

void AppIcon::paintEvent(QPaintEvent *)
{
    const Theme &theme = Theme::of(this);
    QColor color = m_colorOf ? m_colorOf(theme) : m_color.value_or(theme.textColor());
    if (!isEnabled())
        color = colorWithOpacity(color, kDisabledContentOpacity);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintIcon(painter, QRectF(rect()), m_glyph, color);
}

} // namespace velmo
