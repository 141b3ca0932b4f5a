// The interface language and theme mode holders over a real preferences file, and the bindings
// through which the application follows them.

#include "core/widgets/theme/app_style.h"
#include "core/widgets/theme/system_appearance.h"
#include "features/app/app_appearance.h"
#include "features/app/locale_cubit.h"
#include "features/app/theme_mode_cubit.h"
#include "l10n/localizations_scope.h"
#include "shared/storage/preferences_store.h"

#include "support/await_task.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QVariantAnimation>

#include <memory>
#include <optional>

namespace velmo {
namespace {

using testing::awaitTask;

const AppLocale kJapanese(QStringLiteral("ja"));

class AppearanceHolders : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        reopen();
    }

    // A new run: what was written is read back from the file.
    void reopen()
    {
        if (preferences) {
            ASSERT_TRUE(preferences->flush());
        }
        preferences.reset();
        preferences =
            PreferencesStore::open(QDir(m_dir.path()).filePath(QStringLiteral("preferences.json")));
    }

    std::unique_ptr<LocaleCubit> localeHolder(QList<AppLocale> system = {kJapanese})
    {
        return std::make_unique<LocaleCubit>(*preferences, [system] { return system; });
    }

    QTemporaryDir m_dir;
    std::unique_ptr<PreferencesStore> preferences;
};

QString text(const std::optional<AppLocale> &locale)
{
    return locale ? locale->toString() : QStringLiteral("none");
}

TEST_F(AppearanceHolders, TheStoredLocaleIsTheStateAndTheSystemDecidesWithoutOne)
{
    struct Case
    {
        const char *name;
        const char *stored; // null: nothing stored
        QList<AppLocale> system;
        const char *state;
        const char *effective;
    };
    const QList<AppLocale> french{AppLocale::parse(QStringLiteral("fr-FR"))};
    const Case cases[] = {
        {"nothing stored, a Japanese system", nullptr, {kJapanese}, "none", "ja"},
        {"empty text", "", french, "none", "fr"},
        {"traditional Chinese of Hong Kong", "zh_Hant_HK", {kJapanese}, "zh_Hant_HK", "zh_Hant_HK"},
        {"a choice overrides the system", "de", {kJapanese}, "de", "de"},
        {"an unsupported choice gives English", "xx", {kJapanese}, "xx", "en"},
        {"no system locale gives English", nullptr, {}, "none", "en"},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        const QString key = QLatin1String(LocaleCubit::kPreferenceKey);
        if (test.stored)
            preferences->setString(key, QString::fromUtf8(test.stored));
        else
            preferences->remove(key);
        const auto holder = localeHolder(test.system);
        EXPECT_EQ(text(holder->state()).toStdString(), test.state);
        EXPECT_EQ(holder->effectiveLocale().toString().toStdString(), test.effective);
    }
}

TEST_F(AppearanceHolders, AChosenLocaleIsPublishedOnceWrittenAndRestoredAfterARestart)
{
    auto holder = localeHolder();
    QSignalSpy changes(holder.get(), &CubitBase::stateChanged);
    awaitTask(holder->setLocale(AppLocale::parse(QStringLiteral("zh_Hant_HK"))));
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(preferences->getString(QStringLiteral("app_locale")), QStringLiteral("zh_Hant_HK"));

    holder.reset();
    reopen();
    const auto restarted = localeHolder();
    ASSERT_TRUE(restarted->state());
    EXPECT_EQ(restarted->state()->languageCode(), QStringLiteral("zh"));
    EXPECT_EQ(restarted->state()->scriptCode(), QStringLiteral("Hant"));
    EXPECT_EQ(restarted->state()->countryCode(), QStringLiteral("HK"));
}

TEST_F(AppearanceHolders, AChoiceOutlivingItsHolderIsStoredAndTouchesNothingElse)
{
    auto closed = localeHolder();
    closed->close();
    awaitTask(closed->setLocale(AppLocale(QStringLiteral("ko"))));
    EXPECT_FALSE(closed->state());

    auto gone = std::make_unique<ThemeModeCubit>(*preferences);
    QCoro::Task<void> write = gone->setMode(ThemeMode::dark);
    gone.reset();
    awaitTask(std::move(write));
    EXPECT_EQ(preferences->getString(QStringLiteral("app_locale")), QStringLiteral("ko"));
    EXPECT_EQ(preferences->getString(QStringLiteral("app_theme_mode")), QStringLiteral("dark"));
}

TEST_F(AppearanceHolders, TheStoredThemeModeIsLightOrDarkByItsExactNameAndOtherwiseTheSystems)
{
    struct Case
    {
        const char *name;
        std::optional<PreferenceValue> stored;
        ThemeMode expected;
    };
    const Case cases[] = {
        {"nothing stored", {}, ThemeMode::system},
        {"light", QStringLiteral("light"), ThemeMode::light},
        {"dark", QStringLiteral("dark"), ThemeMode::dark},
        {"system", QStringLiteral("system"), ThemeMode::system},
        {"Dark with a capital D", QStringLiteral("Dark"), ThemeMode::system},
        {"empty text", QString(), ThemeMode::system},
        {"a number", qint64(2), ThemeMode::system},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        if (test.stored)
            preferences->setValue(QLatin1String(ThemeModeCubit::kPreferenceKey), *test.stored);
        else
            preferences->remove(QLatin1String(ThemeModeCubit::kPreferenceKey));
        EXPECT_EQ(ThemeModeCubit(*preferences).state(), test.expected);
    }
}

TEST_F(AppearanceHolders, AChosenModeIsStoredByNameAndRestoredAfterARestart)
{
    for (const ThemeMode mode : {ThemeMode::dark, ThemeMode::light, ThemeMode::system}) {
        auto holder = std::make_unique<ThemeModeCubit>(*preferences);
        awaitTask(holder->setMode(mode));
        EXPECT_EQ(holder->state(), mode);
        EXPECT_EQ(preferences->getString(QStringLiteral("app_theme_mode")), themeModeName(mode));
        holder.reset();
        reopen();
        EXPECT_EQ(ThemeModeCubit(*preferences).state(), mode);
    }
}

TEST_F(AppearanceHolders, TheCatalogFollowsTheEffectiveLocale)
{
    QObject root;
    const auto holder = localeHolder({kJapanese});
    LocalizationsScope *scope = bindLocalizations(*holder, root);
    EXPECT_EQ(LocalizationsScope::find(&root), scope);
    EXPECT_EQ(scope->localizations()->localeName(), QStringLiteral("ja"));

    QSignalSpy changed(scope, &LocalizationsScope::localizationsChanged);
    awaitTask(holder->setLocale(AppLocale(QStringLiteral("de"))));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(AppLocalizations::of(&root).localeName(), QStringLiteral("de"));

    // A new choice of the same catalog's locale keeps the catalog.
    awaitTask(holder->setLocale(AppLocale(QStringLiteral("de"), {}, QStringLiteral("DE"))));
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(AppearanceHolders, TheApplicationsThemeFollowsTheMode)
{
    SystemAppearance system;
    // The offscreen platform reports no dark setting.
    ASSERT_EQ(system.brightness(), Brightness::light);
    preferences->setString(QStringLiteral("app_theme_mode"), QStringLiteral("dark"));
    ThemeModeCubit holder(*preferences);
    QObject context;
    ThemeTransition *transition = bindApplicationTheme(holder, system, context);
    // The first theme stands at once.
    EXPECT_EQ(Theme::of(qApp).brightness(), Brightness::dark);
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), ColorScheme::dark().surface);
    QVariantAnimation &move = *transition->animation();
    EXPECT_NE(move.state(), QAbstractAnimation::Running);

    // A change moves there over 200 ms, linearly; the brightness switches half way.
    awaitTask(holder.setMode(ThemeMode::system));
    ASSERT_EQ(move.state(), QAbstractAnimation::Running);
    EXPECT_EQ(move.duration(), 200);
    EXPECT_EQ(move.easingCurve().type(), QEasingCurve::Linear);
    move.setCurrentTime(50);
    EXPECT_EQ(QApplication::palette().color(QPalette::Window),
              lerpColor(ColorScheme::dark().surface, ColorScheme::light().surface, 0.25));
    EXPECT_EQ(Theme::of(qApp).brightness(), Brightness::dark);
    move.setCurrentTime(100);
    EXPECT_EQ(Theme::of(qApp).brightness(), Brightness::light);
    move.setCurrentTime(200);
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), ColorScheme::light().surface);
    EXPECT_EQ(Theme::of(qApp).colors.primary, ColorScheme::light().primary);

    // The theme already shown: nothing moves.
    awaitTask(holder.setMode(ThemeMode::light));
    EXPECT_NE(move.state(), QAbstractAnimation::Running);
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), ColorScheme::light().surface);

    delete ThemeScope::find(qApp);
    QApplication::setPalette(QPalette());
}

} // namespace
} // namespace velmo
