#include "l10n/app_localizations_lookup.h"

#include <QLocale>

namespace velmo {

namespace {

const QStringList &supportedLanguages()
{
    static const QStringList languages = {
        QStringLiteral("de"), QStringLiteral("en"), QStringLiteral("es"), QStringLiteral("fr"),
        QStringLiteral("ja"), QStringLiteral("ko"), QStringLiteral("pt"), QStringLiteral("ru"),
        QStringLiteral("th"), QStringLiteral("vi"), QStringLiteral("zh"),
    };
    return languages;
}

} // namespace

QList<AppLocale> AppLocalizations::supportedLocales()
{
    QList<AppLocale> locales;
    for (const QString &language : supportedLanguages())
        locales.append(AppLocale(language));
    locales.append(AppLocale(QStringLiteral("zh"), {}, QStringLiteral("CN")));
    locales.append(AppLocale(QStringLiteral("zh"), QStringLiteral("Hant"), QStringLiteral("HK")));
    locales.append(AppLocale(QStringLiteral("zh"), QStringLiteral("Hant"), QStringLiteral("TW")));
    return locales;
}

std::shared_ptr<const AppLocalizations> lookupAppLocalizations(const AppLocale &locale)
{
    const QString tag = locale.toString();
    if (tag == u"zh_Hant_HK")
        return std::make_shared<AppLocalizationsZhHantHk>();
    if (tag == u"zh_Hant_TW")
        return std::make_shared<AppLocalizationsZhHantTw>();
    const QString &language = locale.languageCode();
    if (language == u"zh" && locale.countryCode() == u"CN")
        return std::make_shared<AppLocalizationsZhCn>();
    if (language == u"de")
        return std::make_shared<AppLocalizationsDe>();
    if (language == u"en")
        return std::make_shared<AppLocalizationsEn>();
    if (language == u"es")
        return std::make_shared<AppLocalizationsEs>();
    if (language == u"fr")
        return std::make_shared<AppLocalizationsFr>();
    if (language == u"ja")
        return std::make_shared<AppLocalizationsJa>();
    if (language == u"ko")
        return std::make_shared<AppLocalizationsKo>();
    if (language == u"pt")
        return std::make_shared<AppLocalizationsPt>();
    if (language == u"ru")
        return std::make_shared<AppLocalizationsRu>();
    if (language == u"th")
        return std::make_shared<AppLocalizationsTh>();
    if (language == u"vi")
        return std::make_shared<AppLocalizationsVi>();
    if (language == u"zh")
        return std::make_shared<AppLocalizationsZh>();
    throw UnsupportedLocaleError(locale);
}

QList<AppLocale> systemPreferredLocales()
{
    QList<AppLocale> locales;
    for (const QString &name : QLocale::system().uiLanguages())
        locales.append(AppLocale::parse(name));
    return locales;
}

AppLocale effectiveAppLocale(const std::optional<AppLocale> &chosen,
                             const QList<AppLocale> &systemPreferred)
{
    return AppLocale::resolve(chosen ? QList<AppLocale>{*chosen} : systemPreferred,
                              AppLocalizations::supportedLocales());
}

bool AppLocalizationsDelegate::isSupported(const AppLocale &locale) const
{
    return supportedLanguages().contains(locale.languageCode());
}

std::shared_ptr<const AppLocalizations>
AppLocalizationsDelegate::load(const AppLocale &locale) const
{
    return lookupAppLocalizations(locale);
}

} // namespace velmo
