#include "l10n/app_locale.h"

#include <QHash>
#include <QStringList>

#include <optional>

namespace velmo {

namespace {

// Deprecated subtags and their current codes.
QString currentLanguage(const QString &code)
{
    static const QHash<QString, QString> replaced = {
        {QStringLiteral("in"), QStringLiteral("id")}, {QStringLiteral("iw"), QStringLiteral("he")},
        {QStringLiteral("ji"), QStringLiteral("yi")}, {QStringLiteral("jw"), QStringLiteral("jv")},
        {QStringLiteral("mo"), QStringLiteral("ro")},
    };
    return replaced.value(code, code);
}

QString currentCountry(const QString &code)
{
    static const QHash<QString, QString> replaced = {
        {QStringLiteral("BU"), QStringLiteral("MM")}, {QStringLiteral("DD"), QStringLiteral("DE")},
        {QStringLiteral("FX"), QStringLiteral("FR")}, {QStringLiteral("TP"), QStringLiteral("TL")},
        {QStringLiteral("YD"), QStringLiteral("YE")}, {QStringLiteral("ZR"), QStringLiteral("CD")},
    };
    return replaced.value(code, code);
}

QString titleCase(const QString &code)
{
    return code.isEmpty() ? code : code.left(1).toUpper() + code.mid(1).toLower();
}

QList<QStringView> splitCode(QStringView code)
{
    QList<QStringView> parts;
    qsizetype start = 0;
    for (qsizetype index = 0; index <= code.size(); ++index) {
        if (index == code.size() || code[index] == u'-' || code[index] == u'_') {
            if (index > start)
                parts.append(code.mid(start, index - start));
            start = index + 1;
        }
    }
    return parts;
}

// The Chinese locale the application offers for a Chinese preference.
AppLocale chineseOptionLocale(const AppLocale &locale)
{
    const QString script = locale.scriptCode().toLower();
    const QString country = locale.countryCode().toLower();
    const bool hongKong = country == u"hk" || country == u"mo";
    const bool traditional =
        script != u"hans" && (script == u"hant" || country == u"tw" || hongKong);
    if (!traditional)
        return AppLocale(QStringLiteral("zh"), {}, QStringLiteral("CN"));
    return AppLocale(QStringLiteral("zh"), QStringLiteral("Hant"),
                     hongKong ? QStringLiteral("HK") : QStringLiteral("TW"));
}

QString key(const QString &a, const QString &b)
{
    return a + u'_' + b;
}

} // namespace

AppLocale::AppLocale(const QString &languageCode, const QString &scriptCode,
                     const QString &countryCode)
    : m_languageCode(currentLanguage(languageCode.toLower()))
    , m_scriptCode(titleCase(scriptCode))
    , m_countryCode(currentCountry(countryCode.toUpper()))
{}

QString AppLocale::toString() const
{
    QStringList parts{m_languageCode};
    if (!m_scriptCode.isEmpty())
        parts.append(m_scriptCode);
    if (!m_countryCode.isEmpty())
        parts.append(m_countryCode);
    return parts.join(u'_');
}

QString AppLocale::toLanguageTag() const
{
    QString tag = toString();
    tag.replace(u'_', u'-');
    return tag;
}

AppLocale AppLocale::parse(const QString &text)
{
    const QList<QStringView> parts = splitCode(text);
    if (parts.isEmpty())
        return AppLocale();
    QString script;
    QString country;
    bool haveScript = false;
    bool haveCountry = false;
    for (qsizetype index = 1; index < parts.size(); ++index) {
        if (parts[index].size() == 4) {
            if (!haveScript) {
                script = parts[index].toString();
                haveScript = true;
            }
        } else if (!haveCountry) {
            country = parts[index].toString();
            haveCountry = true;
        }
    }
    return AppLocale(parts.first().toString(), script, country);
}

AppLocale AppLocale::resolve(const QList<AppLocale> &preferred, const QList<AppLocale> &supported)
{
    if (supported.isEmpty())
        return AppLocale(QStringLiteral("en"));

    // When no preferred locale matches, English is the locale every user can be expected to
    // read, not whichever locale happens to come first in the supported list.
    AppLocale fallback = supported.first();
    for (const AppLocale &locale : supported) {
        if (locale.languageCode() == u"en") {
            fallback = locale;
            break;
        }
    }
    if (preferred.isEmpty())
        return fallback;

    QList<AppLocale> wanted;
    wanted.reserve(preferred.size());
    for (const AppLocale &locale : preferred)
        wanted.append(locale.languageCode() == u"zh" ? chineseOptionLocale(locale) : locale);

    QHash<QString, AppLocale> full;
    QHash<QString, AppLocale> languageAndScript;
    QHash<QString, AppLocale> languageAndCountry;
    QHash<QString, AppLocale> language;
    QHash<QString, AppLocale> country;
    for (const AppLocale &locale : supported) {
        full.insert(locale.toString(), locale);
        if (!languageAndScript.contains(key(locale.languageCode(), locale.scriptCode())))
            languageAndScript.insert(key(locale.languageCode(), locale.scriptCode()), locale);
        if (!languageAndCountry.contains(key(locale.languageCode(), locale.countryCode())))
            languageAndCountry.insert(key(locale.languageCode(), locale.countryCode()), locale);
        if (!language.contains(locale.languageCode()))
            language.insert(locale.languageCode(), locale);
        if (!locale.countryCode().isEmpty() && !country.contains(locale.countryCode()))
            country.insert(locale.countryCode(), locale);
    }

    std::optional<AppLocale> languageMatch;
    std::optional<AppLocale> countryMatch;
    for (qsizetype index = 0; index < wanted.size(); ++index) {
        const AppLocale &locale = wanted[index];
        if (full.contains(locale.toString()))
            return full.value(locale.toString());
        if (!locale.scriptCode().isEmpty()) {
            const auto match =
                languageAndScript.constFind(key(locale.languageCode(), locale.scriptCode()));
            if (match != languageAndScript.constEnd())
                return match.value();
        }
        if (!locale.countryCode().isEmpty()) {
            const auto match =
                languageAndCountry.constFind(key(locale.languageCode(), locale.countryCode()));
            if (match != languageAndCountry.constEnd())
                return match.value();
        }
        // A match on the language alone may be bettered by the next preference of the same
        // language; otherwise it is taken.
        if (languageMatch)
            return *languageMatch;
        const auto match = language.constFind(locale.languageCode());
        if (match != language.constEnd()) {
            languageMatch = match.value();
            const bool nextSameLanguage = index + 1 < wanted.size() &&
                                          wanted[index + 1].languageCode() == locale.languageCode();
            if (index == 0 && !nextSameLanguage)
                return *languageMatch;
        }
        if (!countryMatch && !locale.countryCode().isEmpty()) {
            const auto byCountry = country.constFind(locale.countryCode());
            if (byCountry != country.constEnd())
                countryMatch = byCountry.value();
        }
    }
    if (languageMatch)
        return *languageMatch;
    if (countryMatch)
        return *countryMatch;
    return fallback;
}

QString AppLocale::optionCode(const AppLocale &locale)
{
    const QString code = l10n::translationLanguageCode(locale.toLanguageTag());
    if (code == u"zh-Hant")
        return QStringLiteral("zh-Hant-TW");
    if (code == u"yue")
        return QStringLiteral("yue-Hant");
    return code;
}

bool AppLocale::matchesOption(const QString &optionCode, const QString &code,
                              bool cantoneseAliasOnly)
{
    if (optionCode == code)
        return true;
    if (code.isEmpty())
        return false;
    if (cantoneseAliasOnly && optionCode != u"yue-Hant")
        return false;
    return AppLocale::optionCode(parse(optionCode)) == AppLocale::optionCode(parse(code));
}

AppLocale AppLocale::forOption(const QString &code)
{
    const AppLocale locale = parse(code);
    if (optionCode(locale) == u"zh")
        return AppLocale(QStringLiteral("zh"), {}, QStringLiteral("CN"));
    return locale;
}

namespace l10n {

QString translationLanguageCode(QStringView code)
{
    const QString lower = code.trimmed().toString().toLower();
    const QList<QStringView> parts = splitCode(lower);
    if (parts.isEmpty())
        return QString();
    const bool hant = parts.contains(u"hant");
    const bool hans = parts.contains(u"hans");
    const bool tw = parts.contains(u"tw");
    const bool hongKong = parts.contains(u"hk") || parts.contains(u"mo");
    if (parts.first() == u"yue" && hant && !hans)
        return QStringLiteral("yue-Hant");
    if (parts.first() == u"zh" && (hant || ((tw || hongKong) && !hans))) {
        if (hongKong)
            return QStringLiteral("zh-Hant-HK");
        if (tw)
            return QStringLiteral("zh-Hant-TW");
        return QStringLiteral("zh-Hant");
    }
    return parts.first().toString();
}

} // namespace l10n

size_t qHash(const AppLocale &record, size_t seed) noexcept
{
    return qHashMulti(seed, record.languageCode(), record.scriptCode(), record.countryCode());
}

} // namespace velmo
