#pragma once

// The application's theme: one light and one dark theme built from the two colour schemes, the
// font, and the colours and metrics the design gives the common controls. Qt's stock widgets
// take it through the palette and the application style (app_style.h); the kit's own parts paint
// from Theme::of(this) at paint time and repaint on ThemeScope::themeChanged or a palette change.

#include "core/widgets/theme/color_scheme.h"
#include "core/widgets/theme/text_styles.h"

#include <QColor>
#include <QFont>
#include <QLatin1StringView>
#include <QMargins>
#include <QObject>
#include <QPalette>
#include <QSize>
#include <QString>

#include <optional>

class QPainter;
class QRectF;

namespace velmo {

// The platform whose conventions the screens follow (layout classes, window controls). A theme
// carries it so that tests and previews can lay a screen out as another platform would.
enum class TargetPlatform { android, fuchsia, iOS, linuxDesktop, macOS, windows };

// The platform this program is built for.
TargetPlatform hostTargetPlatform();

// How the application chooses between its light and dark theme.
enum class ThemeMode { system, light, dark };

// The stored name of a mode: "system", "light" or "dark".
QString themeModeName(ThemeMode mode);
// The mode of a stored name: light for "light", dark for "dark", the system mode for any other.
ThemeMode themeModeFromName(const QString &name);

// Metrics of the common controls, in logical pixels.
struct ThemeMetrics
{
    static constexpr QLatin1StringView kFontFamily{"NotoSansThaiLooped"};

    // Text fields: filled; a border only while focused and enabled.
    static constexpr QMargins kTextFieldPadding{16, 12, 16, 12};
    static constexpr qreal kTextFieldFocusBorderWidth = 1;
    static constexpr qreal kTextFieldFocusRadius = 12;

    // Buttons: no padding at the sides, 10 above and below; filled buttons have rounded corners.
    // The minimum size is the design system's standard one for buttons.
    static constexpr QMargins kButtonPadding{0, 10, 0, 10};
    static constexpr qreal kFilledButtonRadius = 8;
    static constexpr QSize kButtonMinimumSize{64, 40};

    static constexpr qreal kCardRadius = 12;
    static constexpr qreal kCardBorderWidth = 1;

    // Opacity of the app bar's shadow colour.
    static constexpr qreal kAppBarShadowOpacity = 0.08;
};

// Colours that belong to a brand rather than to the theme: the sign-in buttons of the two
// account providers.
struct BrandColors
{
    // WeChat green, opaque.
    static QColor wechat() { return QColor(0x07, 0xC1, 0x60); }
    static QColor onWechat() { return QColor(Qt::white); }
    // The Google button: black with white text in a light theme, the reverse in a dark one.
    static QColor google(Brightness brightness)
    {
        return brightness == Brightness::dark ? QColor(Qt::white) : QColor(Qt::black);
    }
    static QColor onGoogle(Brightness brightness)
    {
        return brightness == Brightness::dark ? QColor(Qt::black) : QColor(Qt::white);
    }
};

struct Theme
{
    ColorScheme colors;
    TargetPlatform platform = hostTargetPlatform();

    static Theme light();
    static Theme dark();
    // The theme of a colour scheme.
    static Theme fromColorScheme(ColorScheme scheme);

    Brightness brightness() const { return colors.brightness; }

    // Page and canvas background, and the colour of body and display text on it.
    QColor pageBackground() const { return colors.surface; }
    QColor textColor() const { return colors.onSurface; }
    // The secondary text colour of HTextStyle.
    QColor secondaryTextColor() const { return HTextStyle::secondaryTextColor(brightness()); }
    // Amber: a light shade on dark themes, a darker one on light themes (drive entries' pictures).
    QColor amberAccent() const;

    QColor textFieldFill() const { return colors.surfaceContainerHighest; }
    // The border of a focused, enabled text field; in the error colour while it shows an error.
    QColor textFieldFocusBorder(bool showsError) const
    {
        return showsError ? colors.error : colors.primary;
    }

    QColor filledButtonBackground() const { return colors.primary; }
    QColor filledButtonForeground() const { return colors.onPrimary; }
    QColor textButtonForeground() const { return colors.primary; }

    QColor appBarBackground() const { return colors.surface; }
    QColor appBarForeground() const { return colors.onSurface; }
    QColor appBarShadow() const;

    QColor floatingButtonBackground() const { return colors.primary; }
    QColor floatingButtonForeground() const { return colors.onPrimary; }

    QColor cardColor() const { return colors.surfaceContainer; }
    // Cards have a thin outline in the dark theme only.
    std::optional<QColor> cardBorder() const;

    QColor dialogBackground() const { return colors.surfaceContainer; }

    // `base` in the theme's font family.
    QFont font(QFont base = QFont()) const;
    // The palette of Qt's stock widgets.
    QPalette palette() const;
    // The palette of dialogs: the dialog background as their window colour.
    QPalette dialogPalette() const;

    // The theme in force for `context`: that of the nearest ThemeScope on it or an ancestor,
    // else the application's (a scope on the application object), else the light theme.
    static const Theme &of(const QObject *context);
};

// The theme of a mode: the light or the dark theme, or for the system mode the one of the
// system's brightness.
Theme themeForMode(ThemeMode mode, Brightness systemBrightness);

// Paints a card: rounded, in the card colour, with the dark theme's outline inside `rect`.
void paintCard(QPainter &painter, const QRectF &rect, const Theme &theme);

// The theme in force for an object and everything below it. applyApplicationTheme installs one
// on the application; a part that must keep another theme (the player's dark video surface)
// installs its own with applyTheme (app_style.h).
class ThemeScope : public QObject
{
    Q_OBJECT

public:
    // Puts `theme` in force for `root` and the objects below it, replacing the theme of a scope
    // already installed there. The scope is a child of `root`.
    static ThemeScope *install(QObject *root, Theme theme);
    // The scope of `context` or of its nearest ancestor, else the application's scope, or none.
    static ThemeScope *find(const QObject *context);

    const Theme &theme() const { return m_theme; }
    void setTheme(Theme theme);

Q_SIGNALS:
    void themeChanged();

private:
    explicit ThemeScope(QObject *root, Theme theme);

    Theme m_theme;
};

} // namespace velmo
