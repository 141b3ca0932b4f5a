#include "core/widgets/theme/theme.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPainterPath>

namespace velmo {

TargetPlatform hostTargetPlatform()
{
#if defined(Q_OS_WIN)
    return TargetPlatform::windows;
#elif defined(Q_OS_MACOS)
    return TargetPlatform::macOS;
#elif defined(Q_OS_IOS)
    return TargetPlatform::iOS;
#elif defined(Q_OS_ANDROID)
    return TargetPlatform::android;
#else
    return TargetPlatform::linuxDesktop;
#endif
}

Theme Theme::light()
{
    return fromColorScheme(ColorScheme::light());
}

Theme Theme::dark()
{
    return fromColorScheme(ColorScheme::dark());
}

Theme Theme::fromColorScheme(ColorScheme scheme)
{
    Theme theme;
    theme.colors = std::move(scheme);
    return theme;
}

QColor Theme::amberAccent() const
{
    return brightness() == Brightness::dark ? QColor::fromRgb(0xFFD54F) : QColor::fromRgb(0xFFA000);
}

QColor Theme::appBarShadow() const
{
    QColor color = colors.shadow;
    color.setAlphaF(float(ThemeMetrics::kAppBarShadowOpacity));
    return color;
}

std::optional<QColor> Theme::cardBorder() const
{
    if (brightness() == Brightness::dark)
        return colors.outlineVariant;
    return std::nullopt;
}

QFont Theme::font(QFont base) const
{
    base.setFamilies({QString(ThemeMetrics::kFontFamily)});
    return base;
}

QPalette Theme::palette() const
{
    const ColorScheme &c = colors;
    QPalette palette;
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Window, c.surface);
        palette.setColor(group, QPalette::WindowText, c.onSurface);
        palette.setColor(group, QPalette::Base, c.surface);
        palette.setColor(group, QPalette::AlternateBase, c.surfaceContainerLow);
        palette.setColor(group, QPalette::Text, c.onSurface);
        palette.setColor(group, QPalette::PlaceholderText, c.onSurfaceVariant);
        palette.setColor(group, QPalette::Button, c.surfaceContainerHigh);
        palette.setColor(group, QPalette::ButtonText, c.onSurface);
        palette.setColor(group, QPalette::BrightText, c.onError);
        palette.setColor(group, QPalette::Highlight, c.primary);
        palette.setColor(group, QPalette::HighlightedText, c.onPrimary);
        palette.setColor(group, QPalette::Link, c.primary);
        palette.setColor(group, QPalette::LinkVisited, c.primary);
        palette.setColor(group, QPalette::ToolTipBase, c.inverseSurface);
        palette.setColor(group, QPalette::ToolTipText, c.onInverseSurface);
        // The bevel shades Fusion draws frames, separators and handles with.
        palette.setColor(group, QPalette::Light, c.surfaceBright);
        palette.setColor(group, QPalette::Midlight, c.outlineVariant);
        palette.setColor(group, QPalette::Mid, c.outline);
        palette.setColor(group, QPalette::Dark, c.outline);
        palette.setColor(group, QPalette::Shadow, c.shadow);
    }
    palette.setColor(QPalette::Disabled, QPalette::Window, c.surface);
    palette.setColor(QPalette::Disabled, QPalette::Base, c.surface);
    palette.setColor(QPalette::Disabled, QPalette::AlternateBase, c.surfaceContainerLow);
    palette.setColor(QPalette::Disabled, QPalette::Button, c.surfaceContainerHigh);
    for (const QPalette::ColorRole role :
         {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::PlaceholderText}) {
        palette.setColor(QPalette::Disabled, role, c.onSurfaceVariant);
    }
    palette.setColor(QPalette::Disabled, QPalette::Highlight, c.outline);
    palette.setColor(QPalette::Disabled, QPalette::HighlightedText, c.onSurfaceVariant);
    palette.setColor(QPalette::Disabled, QPalette::Light, c.surfaceBright);
    palette.setColor(QPalette::Disabled, QPalette::Midlight, c.outlineVariant);
    palette.setColor(QPalette::Disabled, QPalette::Mid, c.outline);
    palette.setColor(QPalette::Disabled, QPalette::Dark, c.outline);
    palette.setColor(QPalette::Disabled, QPalette::Shadow, c.shadow);
    return palette;
}

QPalette Theme::dialogPalette() const
{
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, dialogBackground());
    return palette;
}

const Theme &Theme::of(const QObject *context)
{
    if (const ThemeScope *scope = ThemeScope::find(context))
        return scope->theme();
    static const Theme fallback = Theme::light();
    return fallback;
}

QString themeModeName(ThemeMode mode)
{
    switch (mode) {
    case ThemeMode::light:
        return QStringLiteral("light");
    case ThemeMode::dark:
        return QStringLiteral("dark");
    case ThemeMode::system:
        break;
    }
    return QStringLiteral("system");
}

ThemeMode themeModeFromName(const QString &name)
{
    if (name == u"light")
        return ThemeMode::light;
    if (name == u"dark")
        return ThemeMode::dark;
    return ThemeMode::system;
}

Theme themeForMode(ThemeMode mode, Brightness systemBrightness)
{
    switch (mode) {
    case ThemeMode::light:
        return Theme::light();
    case ThemeMode::dark:
        return Theme::dark();
    case ThemeMode::system:
        break;
    }
    return systemBrightness == Brightness::dark ? Theme::dark() : Theme::light();
}

void paintCard(QPainter &painter, const QRectF &rect, const Theme &theme)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const std::optional<QColor> border = theme.cardBorder();
    // The outline lies inside the card's bounds, as the card's own edge.
    const qreal inset = border ? ThemeMetrics::kCardBorderWidth / 2 : 0;
    const QRectF shape = rect.adjusted(inset, inset, -inset, -inset);
    QPainterPath path;
    path.addRoundedRect(shape, ThemeMetrics::kCardRadius - inset,
                        ThemeMetrics::kCardRadius - inset);
    painter.fillPath(path, theme.cardColor());
    if (border) {
        painter.setPen(QPen(*border, ThemeMetrics::kCardBorderWidth));
        painter.drawPath(path);
    }
    painter.restore();
}

ThemeScope::ThemeScope(QObject *root, Theme theme)
    : QObject(root)
    , m_theme(std::move(theme))
{
    setObjectName(QStringLiteral("ThemeScope"));
}

ThemeScope *ThemeScope::install(QObject *root, Theme theme)
{
    Q_ASSERT(root);
    ThemeScope *scope = root->findChild<ThemeScope *>(QString(), Qt::FindDirectChildrenOnly);
    if (!scope)
        return new ThemeScope(root, std::move(theme));
    scope->setTheme(std::move(theme));
    return scope;
}

ThemeScope *ThemeScope::find(const QObject *context)
{
    for (const QObject *object = context; object; object = object->parent()) {
        if (auto *scope = object->findChild<ThemeScope *>(QString(), Qt::FindDirectChildrenOnly))
            return scope;
    }
    if (QCoreApplication *application = QCoreApplication::instance())
        return application->findChild<ThemeScope *>(QString(), Qt::FindDirectChildrenOnly);
    return nullptr;
}

void ThemeScope::setTheme(Theme theme)
{
    m_theme = std::move(theme);
    Q_EMIT themeChanged();
}

} // namespace velmo
