// Locales: how they are read and written, which catalog a locale gets, which supported locale a
// preference list resolves to, language option codes and language names.

#include "l10n/app_localizations_lookup.h"
#include "l10n/app_localizations_y.h"
#include "l10n/localizations_scope.h"

#include <gtest/gtest.h>

#include <QObject>
#include <QSignalSpy>

using namespace velmo;

namespace {

QList<AppLocale> locales(std::initializer_list<const char *> tags)
{
    QList<AppLocale> list;
    for (const char *tag : tags)
        list.append(AppLocale::parse(QString::fromLatin1(tag)));
    return list;
}

TEST(AppLocaleParse, ReadsLanguageScriptAndCountry)
{
    const struct
    {
        const char *text;
        const char *language;
        const char *script;
        const char *country;
    } cases[] = {
        {"zh-Hant-TW", "zh", "Hant", "TW"},
        {"zh_CN", "zh", "", "CN"},
        {"en", "en", "", ""},
        {"sr-Latn", "sr", "Latn", ""},
        {"es-419", "es", "", "419"},
        {"zh-hant-tw", "zh", "Hant", "TW"},
        {"zh_TW_Hant", "zh", "Hant", "TW"},
        {"en-US-POSIX", "en", "", "US"},
        {"", "", "", ""},
        {"iw", "he", "", ""},
        {"in-ID", "id", "", "ID"},
        {"my-BU", "my", "", "MM"},
    };
    for (const auto &entry : cases) {
        const AppLocale locale = AppLocale::parse(QString::fromLatin1(entry.text));
        EXPECT_EQ(locale.languageCode(), QString::fromLatin1(entry.language)) << entry.text;
        EXPECT_EQ(locale.scriptCode(), QString::fromLatin1(entry.script)) << entry.text;
        EXPECT_EQ(locale.countryCode(), QString::fromLatin1(entry.country)) << entry.text;
    }
    EXPECT_EQ(AppLocale::parse(QStringLiteral("zh-Hant-HK")).toString(),
              QStringLiteral("zh_Hant_HK"));
    EXPECT_EQ(AppLocale::parse(QStringLiteral("zh_Hant_HK")).toLanguageTag(),
              QStringLiteral("zh-Hant-HK"));
}

TEST(AppLocalizationsName, LocaleNamesAreCanonicalized)
{
    const struct
    {
        const char *name;
        const char *canonical;
    } cases[] = {
        {"C", "en_ISO"},
        {"en", "en"},
        {"zh-cn", "zh_CN"},
        {"zh_Hant_TW", "zh_Hant_TW"},
        {"es-419", "es_419"},
        {"fil-ph", "fil_PH"},
        {"zh-Hant-TW", "zh_Hant-TW"},
        {"abcdef", "abcdef"},
        {"de_AT", "de_AT"},
    };
    for (const auto &entry : cases) {
        EXPECT_EQ(AppLocalizations::canonicalizedLocaleName(QString::fromLatin1(entry.name)),
                  QString::fromLatin1(entry.canonical))
            << entry.name;
    }
}

TEST(LookupAppLocalizations, ChoosesTheCatalogInTheDocumentedOrder)
{
    const struct
    {
        const char *tag;
        const char *localeName;
    } cases[] = {
        {"zh-Hant-HK", "zh_Hant_HK"},
        {"zh-Hant-TW", "zh_Hant_TW"},
        {"zh-CN", "zh_CN"},
        {"zh-Hant-CN", "zh_CN"},
        {"zh-TW", "zh"},
        {"zh-HK", "zh"},
        {"zh-Hant", "zh"},
        {"zh", "zh"},
        {"zh-Hans-SG", "zh"},
        {"de-AT", "de"},
        {"en-US", "en"},
        {"es-419", "es"},
        {"fr-CA", "fr"},
        {"pt-BR", "pt"},
        {"ru", "ru"},
        {"ja-JP", "ja"},
        {"ko", "ko"},
        {"th", "th"},
        {"vi-VN", "vi"},
    };
    for (const auto &entry : cases) {
        const auto catalog =
            lookupAppLocalizations(AppLocale::parse(QString::fromLatin1(entry.tag)));
        EXPECT_EQ(catalog->localeName(), QString::fromLatin1(entry.localeName)) << entry.tag;
    }
    // The regional Chinese catalogs are simplified-Chinese catalogs.
    for (const char *tag : {"zh-CN", "zh-Hant-TW", "zh-Hant-HK"}) {
        const auto catalog = lookupAppLocalizations(AppLocale::parse(QString::fromLatin1(tag)));
        EXPECT_NE(dynamic_cast<const AppLocalizationsZh *>(catalog.get()), nullptr) << tag;
        EXPECT_TRUE(catalog->localeName().startsWith(u"zh")) << tag;
    }
    EXPECT_NE(dynamic_cast<const AppLocalizationsZhHantHk *>(
                  lookupAppLocalizations(AppLocale::parse(QStringLiteral("zh-Hant-HK"))).get()),
              nullptr);
}

TEST(LookupAppLocalizations, AnUnsupportedLanguageFailsNamingTheLocale)
{
    for (const char *tag : {"it", "iw", "tlh-Latn"}) {
        const AppLocale locale = AppLocale::parse(QString::fromLatin1(tag));
        try {
            lookupAppLocalizations(locale);
            ADD_FAILURE() << tag << " has a catalog";
        } catch (const UnsupportedLocaleError &error) {
            EXPECT_EQ(error.locale(), locale);
            EXPECT_NE(std::string(error.what()).find('"' + locale.toString().toStdString() + '"'),
                      std::string::npos)
                << error.what();
        }
    }
}

TEST(AppLocalizationsDelegate, SupportsTheLanguagesWithACatalog)
{
    const AppLocalizationsDelegate delegate;
    EXPECT_TRUE(delegate.isSupported(AppLocale::parse(QStringLiteral("de-CH"))));
    EXPECT_TRUE(delegate.isSupported(AppLocale::parse(QStringLiteral("zh-Hant-MO"))));
    EXPECT_FALSE(delegate.isSupported(AppLocale::parse(QStringLiteral("it"))));
    EXPECT_FALSE(delegate.isSupported(AppLocale::parse(QStringLiteral("iw"))));
    EXPECT_EQ(delegate.load(AppLocale::parse(QStringLiteral("zh-Hant-TW")))->localeName(),
              QStringLiteral("zh_Hant_TW"));
    EXPECT_FALSE(delegate.shouldReload());
    EXPECT_EQ(AppLocalizations::supportedLocales().size(), 14);
}

TEST(AppLocaleResolve, PicksTheSupportedLocaleForThePreferences)
{
    const struct
    {
        std::initializer_list<const char *> preferred;
        const char *resolved;
    } cases[] = {
        // Chinese preferences reach the mainland, Taiwan or Hong Kong catalog, never the bare zh.
        {{"zh-Hant-HK"}, "zh_Hant_HK"},
        {{"zh-Hant-MO"}, "zh_Hant_HK"},
        {{"zh-HK"}, "zh_Hant_HK"},
        {{"zh-MO"}, "zh_Hant_HK"},
        {{"zh-TW"}, "zh_Hant_TW"},
        {{"zh-Hant"}, "zh_Hant_TW"},
        {{"zh-Hant-SG"}, "zh_Hant_TW"},
        {{"zh"}, "zh_CN"},
        {{"zh-Hans"}, "zh_CN"},
        {{"zh-CN"}, "zh_CN"},
        {{"zh-SG"}, "zh_CN"},
        {{"zh-Hans-HK"}, "zh_CN"},
        // Other languages.
        {{"de-AT", "fr"}, "de"},
        {{"en-GB"}, "en"},
        {{"it", "fr"}, "fr"},
        {{"pt-BR", "pt-PT"}, "pt"},
        // Nothing supported: English, although German comes first in the supported list.
        {{"it"}, "en"},
        {{}, "en"},
        {{"iw"}, "en"},
        {{"in"}, "en"},
        // A country alone matches as a last resort.
        {{"it-CN"}, "zh_CN"},
    };
    const QList<AppLocale> supported = AppLocalizations::supportedLocales();
    ASSERT_EQ(supported.first().languageCode(), QStringLiteral("de"));
    for (const auto &entry : cases) {
        EXPECT_EQ(AppLocale::resolve(locales(entry.preferred), supported).toString(),
                  QString::fromLatin1(entry.resolved))
            << (entry.preferred.size() ? *entry.preferred.begin() : "(none)");
    }
    // Deprecated codes are read as their current ones before matching.
    EXPECT_EQ(AppLocale::resolve(locales({"iw"}), locales({"en", "he"})).toString(),
              QStringLiteral("he"));
    EXPECT_EQ(AppLocale::resolve(locales({"in-ID"}), locales({"en", "id"})).toString(),
              QStringLiteral("id"));
}

TEST(LanguageOptions, OptionCodesAndTheirMatches)
{
    const struct
    {
        const char *tag;
        const char *option;
    } codes[] = {
        {"zh", "zh"},
        {"zh-CN", "zh"},
        {"zh-Hans-HK", "zh"},
        {"zh-Hant", "zh-Hant-TW"},
        {"zh-TW", "zh-Hant-TW"},
        {"zh-Hant-HK", "zh-Hant-HK"},
        {"zh-MO", "zh-Hant-HK"},
        {"yue", "yue-Hant"},
        {"yue-Hant", "yue-Hant"},
        {"en-US", "en"},
        {"pt_BR", "pt"},
    };
    for (const auto &entry : codes) {
        EXPECT_EQ(AppLocale::optionCode(AppLocale::parse(QString::fromLatin1(entry.tag))),
                  QString::fromLatin1(entry.option))
            << entry.tag;
    }

    EXPECT_TRUE(AppLocale::matchesOption(QStringLiteral("zh-Hant-TW"), QStringLiteral("zh-TW")));
    EXPECT_TRUE(AppLocale::matchesOption(QStringLiteral("zh"), QStringLiteral("zh_CN")));
    EXPECT_TRUE(AppLocale::matchesOption(QStringLiteral("yue-Hant"), QStringLiteral("yue")));
    EXPECT_TRUE(AppLocale::matchesOption(QString(), QString()));
    EXPECT_FALSE(AppLocale::matchesOption(QStringLiteral("en"), QString()));
    EXPECT_FALSE(
        AppLocale::matchesOption(QStringLiteral("zh-Hant-TW"), QStringLiteral("zh-Hant-HK")));
    EXPECT_FALSE(AppLocale::matchesOption(QStringLiteral("ja"), QStringLiteral("ko")));
    EXPECT_TRUE(AppLocale::matchesOption(QStringLiteral("yue-Hant"), QStringLiteral("yue"), true));
    EXPECT_FALSE(AppLocale::matchesOption(QStringLiteral("zh"), QStringLiteral("zh-CN"), true));

    EXPECT_EQ(AppLocale::forOption(QStringLiteral("zh")).toString(), QStringLiteral("zh_CN"));
    EXPECT_EQ(AppLocale::forOption(QStringLiteral("zh-Hans")).toString(), QStringLiteral("zh_CN"));
    EXPECT_EQ(AppLocale::forOption(QStringLiteral("zh-Hant-TW")).toString(),
              QStringLiteral("zh_Hant_TW"));
    EXPECT_EQ(AppLocale::forOption(QStringLiteral("ja")).toString(), QStringLiteral("ja"));
}

struct LanguageRecord
{
    QString code;
    QString language;
    QString languageEn;
};

TEST(LanguageNames, NamesInTheInterfaceLanguage)
{
    const AppLocalizationsEn english;
    const struct
    {
        const char *code;
        const char *name;
    } cases[] = {
        {"zh-TW", "Traditional Chinese (Taiwan)"},
        {"zh-Hant-HK", "Traditional Chinese (Hong Kong)"},
        {"zh_Hant", "Traditional Chinese"},
        {"zh", "Mandarin"},
        {"zh-CN", "Mandarin"},
        {"yue", "Cantonese"},
        {"yue-Hant", "Cantonese"},
        {" DE-at ", "German"},
        {"es", "Spanish"},
        {"sv_SE", "Swedish"},
        {"tlh", "Klingon"},
    };
    for (const auto &entry : cases) {
        EXPECT_EQ(AppLocalizationsY::languageDisplayName(english, QString::fromLatin1(entry.code),
                                                         QStringLiteral("Klingon")),
                  QString::fromLatin1(entry.name))
            << entry.code;
    }

    const LanguageRecord swahili{QStringLiteral("sw"),
                                 QStringLiteral("\u65AF\u74E6\u5E0C\u91CC\u8BED"),
                                 QStringLiteral("Swahili")};
    const LanguageRecord chinese{QStringLiteral("zh"), QStringLiteral("\u4E2D\u6587"),
                                 QStringLiteral("Chinese")};
    EXPECT_EQ(AppLocalizationsY::languageOptionName(english, swahili), QStringLiteral("Swahili"));
    EXPECT_EQ(AppLocalizationsY::languageOptionName(AppLocalizationsZhCn(), swahili),
              swahili.language);
    EXPECT_EQ(AppLocalizationsY::languageOptionName(english, chinese, true),
              QStringLiteral("Simplified Chinese"));
    EXPECT_EQ(AppLocalizationsY::languageOptionName(english, chinese), QStringLiteral("Mandarin"));
}

TEST(SmsErrors, OnlyTheMainlandNumberErrorHasItsOwnMessage)
{
    const AppLocalizationsEn english;
    EXPECT_EQ(AppLocalizationsY::smsSendErrorMessage(english,
                                                     QStringLiteral("SMS_MOBILE_NUMBER_ILLEGAL")),
              english.authPageChinaPhoneOnly());
    EXPECT_EQ(AppLocalizationsY::smsSendErrorMessage(english, QStringLiteral("SMS_LIMIT")),
              english.authPageSendFailed());
}

TEST(LocalizationsScope, ScreensReadTheCatalogInstalledAboveThem)
{
    QObject window;
    QObject panel(&window);
    QObject label(&panel);
    EXPECT_EQ(AppLocalizations::of(&label).localeName(), QStringLiteral("en"));
    EXPECT_EQ(AppLocalizations::of(nullptr).localeName(), QStringLiteral("en"));

    LocalizationsScope *scope = LocalizationsScope::install(
        &window, lookupAppLocalizations(AppLocale(QStringLiteral("de"))));
    QSignalSpy changed(scope, &LocalizationsScope::localizationsChanged);
    EXPECT_EQ(AppLocalizations::of(&label).localeName(), QStringLiteral("de"));
    EXPECT_EQ(AppLocalizations::of(&window).localeName(), QStringLiteral("de"));

    EXPECT_EQ(LocalizationsScope::install(
                  &window, lookupAppLocalizations(AppLocale::parse(QStringLiteral("zh-Hant-TW")))),
              scope);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(AppLocalizations::of(&label).localeName(), QStringLiteral("zh_Hant_TW"));

    // A nearer scope takes precedence for what lies below it.
    LocalizationsScope::install(&panel, lookupAppLocalizations(AppLocale(QStringLiteral("ja"))));
    EXPECT_EQ(AppLocalizations::of(&label).localeName(), QStringLiteral("ja"));
    EXPECT_EQ(AppLocalizations::of(&window).localeName(), QStringLiteral("zh_Hant_TW"));
}

} // namespace
