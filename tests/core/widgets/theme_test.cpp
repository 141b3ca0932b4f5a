// The theme: the colour roles of both schemes, the shared text styles, the colours the common
// controls take from them, the scope that puts a theme in force, and how the application style
// draws Qt's stock text fields, buttons and dialogs from it.

#include "core/widgets/theme/app_style.h"
#include "core/widgets/theme/theme.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <optional>
#include <string>

namespace velmo {
namespace {

std::string hex(QRgb rgba)
{
    return QStringLiteral("0x%1").arg(rgba, 8, 16, QLatin1Char('0')).toUpper().toStdString();
}

std::string hex(const QColor &color)
{
    return hex(color.rgba());
}

TEST(ColorSchemes, EveryRoleHasTheDesignsValueInBothSchemes)
{
    struct Row
    {
        const char *role;
        QColor ColorScheme::*member;
        QRgb light;
        QRgb dark;
    };
    // clang-format off
    const Row rows[] = {
        {"primary",                   &ColorScheme::primary,                 0xFF08AA7C, 0xFF08AA7C},
        {"surface tint",              &ColorScheme::surfaceTint,             0xFF08AA7C, 0xFF08AA7C},
        {"on primary",                &ColorScheme::onPrimary,               0xFFFFFFFF, 0xFFFFFFFF},
        {"primary container",         &ColorScheme::primaryContainer,        0xFFCCF2E6, 0xFF00563A},
        {"on primary container",      &ColorScheme::onPrimaryContainer,      0xFF002116, 0xFFCCF2E6},
        {"secondary",                 &ColorScheme::secondary,               0xFFF4F4F2, 0xFFB3CCBE},
        {"on secondary",              &ColorScheme::onSecondary,             0xFF1A1814, 0xFF1D352B},
        {"secondary container",       &ColorScheme::secondaryContainer,      0xFFF4F4F2, 0xFF26382F},
        {"on secondary container",    &ColorScheme::onSecondaryContainer,    0xFF1A1814, 0xFFCFEBDD},
        {"tertiary",                  &ColorScheme::tertiary,                0xFFF4F4F2, 0xFFB9C8D1},
        {"on tertiary",               &ColorScheme::onTertiary,              0xFF1A1814, 0xFF20343E},
        {"tertiary container",        &ColorScheme::tertiaryContainer,       0xFFF4F4F2, 0xFF293A43},
        {"on tertiary container",     &ColorScheme::onTertiaryContainer,     0xFF1A1814, 0xFFD5E4EE},
        {"error",                     &ColorScheme::error,                   0xFFE93D3D, 0xFFCF2E2E},
        {"on error",                  &ColorScheme::onError,                 0xFFFAF9F6, 0xFFFAF9F6},
        {"error container",           &ColorScheme::errorContainer,          0xFFFFDAD6, 0xFF93000A},
        {"on error container",        &ColorScheme::onErrorContainer,        0xFF410002, 0xFFFFDAD6},
        {"surface",                   &ColorScheme::surface,                 0xFFF7F8FA, 0xFF070B0C},
        {"on surface",                &ColorScheme::onSurface,               0xFF1F1F1F, 0xFFF3F6F7},
        {"on surface variant",        &ColorScheme::onSurfaceVariant,        0xFF757575, 0xFFAEB8BD},
        {"outline",                   &ColorScheme::outline,                 0xFFD4D4D4, 0xFF253038},
        {"outline variant",           &ColorScheme::outlineVariant,          0xFFEBEBEB, 0xFF253038},
        {"shadow",                    &ColorScheme::shadow,                  0xFF000000, 0xFF000000},
        {"scrim",                     &ColorScheme::scrim,                   0xFF000000, 0xFF000000},
        {"inverse surface",           &ColorScheme::inverseSurface,          0xFF002116, 0xFFF3F6F7},
        {"on inverse surface",        &ColorScheme::onInverseSurface,        0xFFCCF2E6, 0xFF070B0C},
        {"inverse primary",           &ColorScheme::inversePrimary,          0xFFCCF2E6, 0xFF00563A},
        {"surface dim",               &ColorScheme::surfaceDim,              0xFFE0E0E0, 0xFF070B0C},
        {"surface bright",            &ColorScheme::surfaceBright,           0xFFFFFFFF, 0xFF202A31},
        {"surface container lowest",  &ColorScheme::surfaceContainerLowest,  0xFFFFFFFF, 0xFF070B0C},
        {"surface container low",     &ColorScheme::surfaceContainerLow,     0xFFFFFFFF, 0xFF151D22},
        {"surface container",         &ColorScheme::surfaceContainer,        0xFFF5F5F5, 0xFF151D22},
        {"surface container high",    &ColorScheme::surfaceContainerHigh,    0xFFEEEEEE, 0xFF202A31},
        {"surface container highest", &ColorScheme::surfaceContainerHighest, 0xFFE5E5E5, 0xFF202A31},
        {"primary fixed",             &ColorScheme::primaryFixed,            0xFFCCF2E6, 0xFFCCF2E6},
        {"primary fixed dim",         &ColorScheme::primaryFixedDim,         0xFF95DBC0, 0xFF95DBC0},
        {"on primary fixed",          &ColorScheme::onPrimaryFixed,          0xFF002116, 0xFF002116},
        {"on primary fixed variant",  &ColorScheme::onPrimaryFixedVariant,   0xFF00563A, 0xFF00563A},
        {"secondary fixed",           &ColorScheme::secondaryFixed,          0xFFCCF2E6, 0xFFCCF2E6},
        {"secondary fixed dim",       &ColorScheme::secondaryFixedDim,       0xFFADE6D0, 0xFFADE6D0},
        {"on secondary fixed",        &ColorScheme::onSecondaryFixed,        0xFF0C2C21, 0xFF0C2C21},
        {"on secondary fixed variant",&ColorScheme::onSecondaryFixedVariant, 0xFF345F4D, 0xFF345F4D},
        {"tertiary fixed",            &ColorScheme::tertiaryFixed,           0xFFEEE4A9, 0xFFEEE4A9},
        {"tertiary fixed dim",        &ColorScheme::tertiaryFixedDim,        0xFFD1C88F, 0xFFD1C88F},
        {"on tertiary fixed",         &ColorScheme::onTertiaryFixed,         0xFF201C00, 0xFF201C00},
        {"on tertiary fixed variant", &ColorScheme::onTertiaryFixedVariant,  0xFF4E471B, 0xFF4E471B},
    };
    // clang-format on
    // Every colour member of the record is in the table (the brightness takes less room than a
    // colour).
    EXPECT_EQ(std::size(rows), sizeof(ColorScheme) / sizeof(QColor));

    const ColorScheme light = ColorScheme::light();
    const ColorScheme dark = ColorScheme::dark();
    EXPECT_EQ(light.brightness, Brightness::light);
    EXPECT_EQ(dark.brightness, Brightness::dark);
    for (const Row &row : rows) {
        SCOPED_TRACE(row.role);
        EXPECT_EQ(hex(light.*row.member), hex(row.light));
        EXPECT_EQ(hex(dark.*row.member), hex(row.dark));
    }
}

TEST(TextStyles, SizesWeightsSpacingAndColoursAreTheDesigns)
{
    struct Row
    {
        const char *name;
        TextStyle style;
        int pixelSize;
        std::optional<QFont::Weight> weight;
        std::optional<qreal> letterSpacing;
        std::optional<QRgb> color;
    };
    // clang-format off
    const Row rows[] = {
        {"subtitle",               AppTextStyles::subtitle(),                     16, QFont::DemiBold, {},  {}},
        {"button",                 AppTextStyles::button(),                       14, QFont::DemiBold, {},  {}},
        {"body",                   AppTextStyles::body(),                         14, QFont::Normal,   {},  {}},
        {"caption",                AppTextStyles::caption(),                      12, {},              {},  0xFF6E6E6E},
        {"overline",               AppTextStyles::overline(),                     10, {},              0.5, 0xFF9E9E9E},
        {"caption1 light",         HTextStyle::caption1(Brightness::light),       12, {},              {},  0x8A000000},
        {"caption1 dark",          HTextStyle::caption1(Brightness::dark),        12, {},              {},  0xB3FFFFFF},
        {"caption1 given colour",  HTextStyle::caption1(Brightness::dark, QColor(Qt::red)), 12, {}, {}, 0xFFFF0000},
    };
    // clang-format on
    QFont base;
    base.setWeight(QFont::Light);
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(row.style.pixelSize);
        EXPECT_EQ(*row.style.pixelSize, row.pixelSize);
        EXPECT_EQ(row.style.weight, row.weight);
        EXPECT_EQ(row.style.letterSpacing, row.letterSpacing);
        EXPECT_EQ(row.style.color ? hex(*row.style.color) : "none",
                  row.color ? hex(*row.color) : "none");

        // Applied to a font, the style keeps what it leaves unset.
        const QFont font = row.style.font(base);
        EXPECT_EQ(font.pixelSize(), row.pixelSize);
        EXPECT_EQ(font.weight(), row.weight.value_or(QFont::Light));
        EXPECT_EQ(font.letterSpacing(), row.letterSpacing.value_or(0));
    }

    const BoxShadow card = AppShadows::lightCard();
    EXPECT_EQ(hex(card.color), hex(0x1A000000));
    EXPECT_EQ(card.offset, QPointF(0, 2));
    EXPECT_EQ(card.blurRadius, 8);
    EXPECT_EQ(card.spreadRadius, 0);
}

TEST(Themes, ControlsTakeTheirColoursFromTheScheme)
{
    for (const Theme &theme : {Theme::light(), Theme::dark()}) {
        const ColorScheme &c = theme.colors;
        SCOPED_TRACE(theme.brightness() == Brightness::light ? "light" : "dark");
        EXPECT_EQ(hex(theme.pageBackground()), hex(c.surface));
        EXPECT_EQ(hex(theme.textColor()), hex(c.onSurface));
        EXPECT_EQ(hex(theme.textFieldFill()), hex(c.surfaceContainerHighest));
        EXPECT_EQ(hex(theme.textFieldFocusBorder(false)), hex(c.primary));
        EXPECT_EQ(hex(theme.textFieldFocusBorder(true)), hex(c.error));
        EXPECT_EQ(hex(theme.appBarBackground()), hex(c.surface));
        EXPECT_EQ(hex(theme.appBarForeground()), hex(c.onSurface));
        EXPECT_EQ(theme.appBarShadow().rgb(), c.shadow.rgb());
        EXPECT_NEAR(theme.appBarShadow().alphaF(), 0.08, 1e-4);
        EXPECT_EQ(hex(theme.floatingButtonBackground()), hex(c.primary));
        EXPECT_EQ(hex(theme.floatingButtonForeground()), hex(c.onPrimary));
        EXPECT_EQ(hex(theme.cardColor()), hex(c.surfaceContainer));
        EXPECT_EQ(hex(theme.dialogBackground()), hex(c.surfaceContainer));
        EXPECT_EQ(theme.font().families(), QStringList{QStringLiteral("NotoSansThaiLooped")});

        const QPalette palette = theme.palette();
        EXPECT_EQ(hex(palette.color(QPalette::Window)), hex(c.surface));
        EXPECT_EQ(hex(palette.color(QPalette::WindowText)), hex(c.onSurface));
        EXPECT_EQ(hex(palette.color(QPalette::Text)), hex(c.onSurface));
        EXPECT_EQ(hex(palette.color(QPalette::Highlight)), hex(c.primary));
        EXPECT_EQ(hex(theme.dialogPalette().color(QPalette::Window)), hex(c.surfaceContainer));
    }
    EXPECT_FALSE(Theme::light().cardBorder());
    EXPECT_EQ(hex(Theme::dark().cardBorder().value_or(Qt::transparent)),
              hex(ColorScheme::dark().outlineVariant));
}

TEST(Themes, TheModeChoosesTheLightOrTheDarkThemeAndTheSystemModeFollowsTheSystem)
{
    EXPECT_EQ(themeForMode(ThemeMode::light, Brightness::dark).brightness(), Brightness::light);
    EXPECT_EQ(themeForMode(ThemeMode::dark, Brightness::light).brightness(), Brightness::dark);
    EXPECT_EQ(themeForMode(ThemeMode::system, Brightness::light).brightness(), Brightness::light);
    EXPECT_EQ(themeForMode(ThemeMode::system, Brightness::dark).brightness(), Brightness::dark);
}

TEST(Themes, CardsHaveAnOutlineInTheDarkThemeOnly)
{
    for (const Theme &theme : {Theme::light(), Theme::dark()}) {
        const bool dark = theme.brightness() == Brightness::dark;
        SCOPED_TRACE(dark ? "dark" : "light");
        QImage image(100, 60, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        paintCard(painter, QRectF(0, 0, 100, 60), theme);
        painter.end();
        // The middle of the top edge, and the middle of the card.
        EXPECT_EQ(hex(image.pixel(50, 0)),
                  hex(dark ? theme.colors.outlineVariant : theme.cardColor()));
        EXPECT_EQ(hex(image.pixel(50, 30)), hex(theme.cardColor()));
        // Rounded: the corner stays clear.
        EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
    }
}

// Applies a theme to the application for one test and puts the application's look back after.
class AppliedTheme : public ::testing::Test
{
protected:
    void TearDown() override
    {
        delete qApp->findChild<ThemeScope *>(QString(), Qt::FindDirectChildrenOnly);
        QApplication::setPalette(QPalette());
        QApplication::setFont(QFont());
    }
};

TEST_F(AppliedTheme, TheNearestScopeGivesTheThemeElseTheApplicationsElseTheLightTheme)
{
    QWidget window;
    auto *player = new QWidget(&window);
    auto *overlay = new QWidget(player);
    window.show();
    EXPECT_EQ(ThemeScope::find(overlay), nullptr);
    EXPECT_EQ(Theme::of(overlay).brightness(), Brightness::light);

    applyApplicationTheme(Theme::light());
    applyTheme(*player, Theme::dark());
    EXPECT_EQ(Theme::of(&window).brightness(), Brightness::light);
    EXPECT_EQ(Theme::of(overlay).brightness(), Brightness::dark);
    EXPECT_EQ(hex(overlay->palette().color(QPalette::Window)), hex(ColorScheme::dark().surface));

    // A second application theme replaces the first in the same scope, and says so.
    ThemeScope *appScope = ThemeScope::find(&window);
    QSignalSpy changed(appScope, &ThemeScope::themeChanged);
    applyApplicationTheme(Theme::dark());
    QCoreApplication::processEvents();
    EXPECT_EQ(ThemeScope::find(&window), appScope);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(Theme::of(&window).brightness(), Brightness::dark);
    EXPECT_EQ(hex(window.palette().color(QPalette::Window)), hex(ColorScheme::dark().surface));
}

TEST_F(AppliedTheme, DialogsTakeTheDialogBackgroundAcrossThemeChanges)
{
    applyApplicationTheme(Theme::light());
    QWidget window;
    auto *page = new QWidget(&window);
    auto *dialog = new QDialog(&window);
    window.show();
    dialog->show();
    EXPECT_EQ(hex(page->palette().color(QPalette::Window)), hex(ColorScheme::light().surface));
    EXPECT_EQ(hex(dialog->palette().color(QPalette::Window)),
              hex(ColorScheme::light().surfaceContainer));
    applyApplicationTheme(Theme::dark());
    // Qt passes a new application palette on to the windows' widgets on the next turn.
    QCoreApplication::processEvents();
    EXPECT_EQ(hex(dialog->palette().color(QPalette::Window)),
              hex(ColorScheme::dark().surfaceContainer));
    EXPECT_EQ(hex(page->palette().color(QPalette::Window)), hex(ColorScheme::dark().surface));

    // A part under a theme of its own gives its dialogs that theme's dialog background.
    auto *player = new QWidget(&window);
    auto *sheet = new QDialog(player);
    sheet->show();
    applyTheme(*player, Theme::light());
    EXPECT_EQ(hex(sheet->palette().color(QPalette::Window)),
              hex(ColorScheme::light().surfaceContainer));
}

TEST_F(AppliedTheme, AFocusedTextFieldHasABorderInPrimaryOrInErrorAndAnUnfocusedOneNone)
{
    applyApplicationTheme(Theme::light());
    const ColorScheme c = ColorScheme::light();
    QWidget window;
    auto *field = new QLineEdit(&window);
    auto *other = new QLineEdit(&window);
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(field);
    layout->addWidget(other);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    // The design's padding around the text.
    EXPECT_GE(field->sizeHint().height(), field->fontMetrics().height() + 24);

    const int middle = field->width() / 2;
    struct Case
    {
        const char *name;
        bool focused;
        bool error;
        QRgb edge;
    };
    const Case cases[] = {
        {"unfocused", false, false, c.surfaceContainerHighest.rgba()},
        {"unfocused with an error", false, true, c.surfaceContainerHighest.rgba()},
        {"focused", true, false, c.primary.rgba()},
        {"focused with an error", true, true, c.error.rgba()},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        setTextFieldError(*field, test.error);
        (test.focused ? field : other)->setFocus();
        ASSERT_EQ(field->hasFocus(), test.focused);
        const QImage image = field->grab().toImage();
        EXPECT_EQ(hex(image.pixel(middle, 0)), hex(test.edge));
        EXPECT_EQ(hex(image.pixel(middle, 2)), hex(c.surfaceContainerHighest));
    }
    // A disabled field shows no border even with focus asked for.
    field->setFocus();
    field->setEnabled(false);
    EXPECT_EQ(hex(field->grab().toImage().pixel(middle, 0)), hex(c.surfaceContainerHighest));
}

TEST_F(AppliedTheme, PushButtonsAreFilledAndFlatOnesAreTextButtons)
{
    applyApplicationTheme(Theme::light());
    const ColorScheme c = ColorScheme::light();
    QWidget window;
    auto *filled = new QPushButton(QStringLiteral("Retry"), &window);
    auto *text = new QPushButton(QStringLiteral("Later"), &window);
    text->setFlat(true);
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(filled);
    layout->addWidget(text);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    // No padding at the sides, 10 above and below, within the standard minimum size.
    const QStyle &style = *filled->style();
    EXPECT_EQ(style.sizeFromContents(QStyle::CT_PushButton, nullptr, QSize(100, 30), filled),
              QSize(100, 50));
    EXPECT_EQ(style.sizeFromContents(QStyle::CT_PushButton, nullptr, QSize(20, 16), filled),
              QSize(64, 40));

    const QImage filledImage = filled->grab().toImage();
    EXPECT_EQ(hex(filledImage.pixel(4, filledImage.height() / 2)), hex(c.primary));
    const QImage textImage = text->grab().toImage();
    EXPECT_EQ(hex(textImage.pixel(4, textImage.height() / 2)), hex(c.surface));
}

} // namespace
} // namespace velmo
