#pragma once

// How the application compares and reduces language codes: the language part of a code, the
// named languages, the translation language a code stands for and the first usable code among
// the language hints of a book, a transcript or a word.

#include <QString>
#include <QStringList>

#include <optional>

namespace velmo {

class LanguageMatcher
{
public:
    // Equal codes, or equal language parts (extractLanguageCode). Case-sensitive, untrimmed:
    // "zh-Hant" matches "zh_TW", "en" does not match "EN".
    static bool matches(const QString &a, const QString &b);

    // Some code of the list matches the language: "ja", "yue", "zh", "en", "ko", "th", "km", "es".
    static bool isJapanese(const QStringList &codes);
    static bool isCantonese(const QStringList &codes);
    static bool isChinese(const QStringList &codes);
    static bool isEnglish(const QStringList &codes);
    static bool isKorean(const QStringList &codes);
    static bool isThai(const QStringList &codes);
    static bool isKhmer(const QStringList &codes);
    static bool isSpanish(const QStringList &codes);

    // Split at "-" and "_" and lower-cased: the first part is "zh", no part is "hans", and a
    // part is "hant", "tw", "hk" or "mo".
    static bool isTraditionalChinese(const QString &tag);

    // The code a translation is kept under: trimmed, lower-cased and split at "-" or "_";
    // Cantonese with "hant" and without "hans" is "yue-Hant"; traditional Chinese (zh with
    // "hant", "tw", "hk" or "mo", without "hans") is "zh-Hant-HK" for hk or mo, "zh-Hant-TW" for
    // tw, else "zh-Hant"; any other code is its first part.
    static QString translationLanguageCode(const QString &code);
    static bool translationsMatch(const QString &a, const QString &b);
    // A regional output variant: the translation language code holds a "-".
    static bool isOutputVariant(const QString &code);

    // The first token that gives a language code, or none. A token is trimmed, lower-cased and
    // cut before the first "-" or "_"; empty and "und" give none; two-letter codes, "yue" and
    // "fil" stay; three-letter codes go to their two-letter form (ISO 639-2 B and T forms, and
    // "cmn" to "zh", "tgl" to "fil"); anything else gives none.
    static std::optional<QString>
    normalizeMetadataLanguage(const std::optional<QStringList> &tokens);
};

// A language code as the fonts are chosen by: trimmed, lower-cased, "_" read as "-", and only the
// part before the first "-" ("zh_Hant_TW" gives "zh").
QString normalizeFontLanguageCode(const QString &code);

} // namespace velmo
