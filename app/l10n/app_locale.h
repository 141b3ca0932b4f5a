#pragma once

// Interface locales: how a locale is written and read, which of the supported locales the
// user's preferred list resolves to, and the language option codes of the settings.

#include <QList>
#include <QString>
#include <QStringView>

namespace velmo {

// A locale of language, optional script and optional country. Codes are kept in their canonical
// case (language lower case, script title case, country upper case), and deprecated codes are
// read as their current ones ("iw" as "he", "in" as "id", the country "BU" as "MM").
class AppLocale
{
public:
    AppLocale() = default;
    explicit AppLocale(const QString &languageCode, const QString &scriptCode = {},
                       const QString &countryCode = {});

    const QString &languageCode() const { return m_languageCode; }
    const QString &scriptCode() const { return m_scriptCode; }
    const QString &countryCode() const { return m_countryCode; }
    bool isEmpty() const { return m_languageCode.isEmpty(); }

    // The codes joined by "_", such as "zh_Hant_TW"; absent codes are left out.
    QString toString() const;
    // The codes joined by "-", such as "zh-Hant-TW".
    QString toLanguageTag() const;

    bool operator==(const AppLocale &) const = default;

    // Reads a locale text: "-" counts as "_"; the first part is the language; of the later parts
    // the first of exactly four characters is the script and the first of any other length the
    // country. Never fails; missing parts stay empty.
    static AppLocale parse(const QString &text);

    // The locale the interface uses for the user's preferred locales. Each preferred locale is
    // first normalised: a Chinese one becomes the Chinese locale the application offers for it
    // (zh_Hant_HK for traditional Chinese of Hong Kong or Macau, zh_Hant_TW for any other
    // traditional Chinese, zh_CN otherwise). The list is then matched against the supported
    // locales: a full match, then language and script, then language and country, then language
    // alone, then country alone. When nothing matches, English is used.
    static AppLocale resolve(const QList<AppLocale> &preferred, const QList<AppLocale> &supported);

    // The language option code of a locale: its translation language code, with "zh-Hant" given
    // as "zh-Hant-TW" and "yue" as "yue-Hant".
    static QString optionCode(const AppLocale &locale);

    // Whether two language option codes name the same option: true when they are equal; false
    // when `code` is empty; with `cantoneseAliasOnly` only `optionCode` "yue-Hant" matches
    // further; otherwise true when both parse to the same option code.
    static bool matchesOption(const QString &optionCode, const QString &code,
                              bool cantoneseAliasOnly = false);

    // The interface locale for a language option code: zh_CN for the option "zh", otherwise the
    // parsed code.
    static AppLocale forOption(const QString &code);

private:
    QString m_languageCode;
    QString m_scriptCode;
    QString m_countryCode;
};

size_t qHash(const AppLocale &record, size_t seed = 0) noexcept;

namespace l10n {

// The translation language code of a language code: trimmed and in lower case, split on "-" or
// "_"; "yue" with "hant" and without "hans" gives "yue-Hant"; traditional Chinese ("zh" with
// "hant", or with "tw", "hk" or "mo" and without "hans") gives "zh-Hant-HK" with "hk" or "mo",
// "zh-Hant-TW" with "tw", else "zh-Hant"; anything else gives its first part.
QString translationLanguageCode(QStringView code);

} // namespace l10n

} // namespace velmo
