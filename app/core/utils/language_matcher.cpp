#include "core/utils/language_matcher.h"

#include "core/utils/language_code.h"

#include <QLatin1StringView>
#include <QRegularExpression>

#include <algorithm>
#include <iterator>

namespace velmo {
namespace {

bool anyMatches(const QStringList &codes, QLatin1StringView language)
{
    const QString wanted(language);
    return std::any_of(codes.cbegin(), codes.cend(), [&wanted](const QString &code) {
        return LanguageMatcher::matches(code, wanted);
    });
}

// A tag in lower case, split at "-" and "_", empty parts kept out.
QStringList tagParts(const QString &tag)
{
    static const QRegularExpression separators(QStringLiteral("[-_]"));
    return tag.trimmed().toLower().split(separators, Qt::SkipEmptyParts);
}

bool isTraditionalChineseParts(const QStringList &parts)
{
    if (parts.isEmpty() || parts.first() != u"zh" || parts.contains(QStringLiteral("hans")))
        return false;
    return parts.contains(QStringLiteral("hant")) || parts.contains(QStringLiteral("tw")) ||
           parts.contains(QStringLiteral("hk")) || parts.contains(QStringLiteral("mo"));
}

struct ThreeLetterCode
{
    const char *code;
    const char *twoLetter;
};

// ISO 639-2 codes (terminological and bibliographic forms) of the languages that have an
// ISO 639-1 code, sorted by code. Mandarin is Chinese; Tagalog is kept as Filipino, the code the
// server's language list uses.
constexpr ThreeLetterCode kThreeLetterCodes[] = {
    {"aar", "aa"}, {"abk", "ab"}, {"afr", "af"}, {"aka", "ak"}, {"alb", "sq"}, {"amh", "am"},
    {"ara", "ar"}, {"arg", "an"}, {"arm", "hy"}, {"asm", "as"}, {"ava", "av"}, {"ave", "ae"},
    {"aym", "ay"}, {"aze", "az"}, {"bak", "ba"}, {"bam", "bm"}, {"baq", "eu"}, {"bel", "be"},
    {"ben", "bn"}, {"bih", "bh"}, {"bis", "bi"}, {"bod", "bo"}, {"bos", "bs"}, {"bre", "br"},
    {"bul", "bg"}, {"bur", "my"}, {"cat", "ca"}, {"ces", "cs"}, {"cha", "ch"}, {"che", "ce"},
    {"chi", "zh"}, {"chu", "cu"}, {"chv", "cv"}, {"cmn", "zh"}, {"cor", "kw"}, {"cos", "co"},
    {"cre", "cr"}, {"cym", "cy"}, {"cze", "cs"}, {"dan", "da"}, {"deu", "de"}, {"div", "dv"},
    {"dut", "nl"}, {"dzo", "dz"}, {"ell", "el"}, {"eng", "en"}, {"epo", "eo"}, {"est", "et"},
    {"eus", "eu"}, {"ewe", "ee"}, {"fao", "fo"}, {"fas", "fa"}, {"fij", "fj"}, {"fin", "fi"},
    {"fra", "fr"}, {"fre", "fr"}, {"fry", "fy"}, {"ful", "ff"}, {"geo", "ka"}, {"ger", "de"},
    {"gla", "gd"}, {"gle", "ga"}, {"glg", "gl"}, {"glv", "gv"}, {"gre", "el"}, {"grn", "gn"},
    {"guj", "gu"}, {"hat", "ht"}, {"hau", "ha"}, {"heb", "he"}, {"her", "hz"}, {"hin", "hi"},
    {"hmo", "ho"}, {"hrv", "hr"}, {"hun", "hu"}, {"hye", "hy"}, {"ibo", "ig"}, {"ice", "is"},
    {"ido", "io"}, {"iii", "ii"}, {"iku", "iu"}, {"ile", "ie"}, {"ina", "ia"}, {"ind", "id"},
    {"ipk", "ik"}, {"isl", "is"}, {"ita", "it"}, {"jav", "jv"}, {"jpn", "ja"}, {"kal", "kl"},
    {"kan", "kn"}, {"kas", "ks"}, {"kat", "ka"}, {"kau", "kr"}, {"kaz", "kk"}, {"khm", "km"},
    {"kik", "ki"}, {"kin", "rw"}, {"kir", "ky"}, {"kom", "kv"}, {"kon", "kg"}, {"kor", "ko"},
    {"kua", "kj"}, {"kur", "ku"}, {"lao", "lo"}, {"lat", "la"}, {"lav", "lv"}, {"lim", "li"},
    {"lin", "ln"}, {"lit", "lt"}, {"ltz", "lb"}, {"lub", "lu"}, {"lug", "lg"}, {"mac", "mk"},
    {"mah", "mh"}, {"mal", "ml"}, {"mao", "mi"}, {"mar", "mr"}, {"may", "ms"}, {"mkd", "mk"},
    {"mlg", "mg"}, {"mlt", "mt"}, {"mon", "mn"}, {"mri", "mi"}, {"msa", "ms"}, {"mya", "my"},
    {"nau", "na"}, {"nav", "nv"}, {"nbl", "nr"}, {"nde", "nd"}, {"ndo", "ng"}, {"nep", "ne"},
    {"nld", "nl"}, {"nno", "nn"}, {"nob", "nb"}, {"nor", "no"}, {"nya", "ny"}, {"oci", "oc"},
    {"oji", "oj"}, {"ori", "or"}, {"orm", "om"}, {"oss", "os"}, {"pan", "pa"}, {"per", "fa"},
    {"pli", "pi"}, {"pol", "pl"}, {"por", "pt"}, {"pus", "ps"}, {"que", "qu"}, {"roh", "rm"},
    {"ron", "ro"}, {"rum", "ro"}, {"run", "rn"}, {"rus", "ru"}, {"sag", "sg"}, {"san", "sa"},
    {"sin", "si"}, {"slk", "sk"}, {"slo", "sk"}, {"slv", "sl"}, {"sme", "se"}, {"smo", "sm"},
    {"sna", "sn"}, {"snd", "sd"}, {"som", "so"}, {"sot", "st"}, {"spa", "es"}, {"sqi", "sq"},
    {"srd", "sc"}, {"srp", "sr"}, {"ssw", "ss"}, {"sun", "su"}, {"swa", "sw"}, {"swe", "sv"},
    {"tah", "ty"}, {"tam", "ta"}, {"tat", "tt"}, {"tel", "te"}, {"tgk", "tg"}, {"tgl", "fil"},
    {"tha", "th"}, {"tib", "bo"}, {"tir", "ti"}, {"ton", "to"}, {"tsn", "tn"}, {"tso", "ts"},
    {"tuk", "tk"}, {"tur", "tr"}, {"twi", "tw"}, {"uig", "ug"}, {"ukr", "uk"}, {"urd", "ur"},
    {"uzb", "uz"}, {"ven", "ve"}, {"vie", "vi"}, {"vol", "vo"}, {"wel", "cy"}, {"wln", "wa"},
    {"wol", "wo"}, {"xho", "xh"}, {"yid", "yi"}, {"yor", "yo"}, {"zha", "za"}, {"zho", "zh"},
    {"zul", "zu"},
};

std::optional<QString> twoLetterCodeOf(const QString &code)
{
    const QByteArray latin = code.toLatin1();
    const auto *end = std::end(kThreeLetterCodes);
    const auto *found = std::lower_bound(std::begin(kThreeLetterCodes), end, latin,
                                         [](const ThreeLetterCode &entry, const QByteArray &key) {
                                             return qstrcmp(entry.code, key.constData()) < 0;
                                         });
    if (found == end || qstrcmp(found->code, latin.constData()) != 0)
        return std::nullopt;
    return QString::fromLatin1(found->twoLetter);
}

std::optional<QString> metadataLanguageOf(const QString &token)
{
    static const QRegularExpression separator(QStringLiteral("[-_]"));
    const QString lowered = token.trimmed().toLower();
    const qsizetype cut = lowered.indexOf(separator);
    const QString code = cut < 0 ? lowered : lowered.left(cut);
    if (code.isEmpty() || code == u"und")
        return std::nullopt;
    if (code.size() == 2 || code == u"yue" || code == u"fil")
        return code;
    return twoLetterCodeOf(code);
}

} // namespace

bool LanguageMatcher::matches(const QString &a, const QString &b)
{
    return a == b || extractLanguageCode(a) == extractLanguageCode(b);
}

bool LanguageMatcher::isJapanese(const QStringList &codes)
{
    return anyMatches(codes, QLatin1StringView("ja"));
}

bool LanguageMatcher::isCantonese(const QStringList &codes)
{
    return anyMatches(codes, QLatin1StringView("yue"));
}

bool LanguageMatcher::isChinese(const QStringList &codes)
{
    return anyMatches(codes, QLatin1StringView("zh"));
}

bool LanguageMatcher::isEnglish(const QStringList &codes)
{
    return anyMatches(codes, QLatin1StringView("en"));
}

bool LanguageMatcher::isKorean(const QStringList &codes)
{
    return anyMatches(codes, QLatin1StringView("ko"));
}

bool LanguageMatcher::isThai(const QStringList &codes)
{
    return anyMatches(codes, QLatin1StringView("th"));
}

bool LanguageMatcher::isKhmer(const QStringList &codes)
{
    return anyMatches(codes, QLatin1StringView("km"));
}

bool LanguageMatcher::isSpanish(const QStringList &codes)
{
    return anyMatches(codes, QLatin1StringView("es"));
}

bool LanguageMatcher::isTraditionalChinese(const QString &tag)
{
    return isTraditionalChineseParts(tagParts(tag));
}

QString LanguageMatcher::translationLanguageCode(const QString &code)
{
    const QStringList parts = tagParts(code);
    if (parts.isEmpty())
        return QString();
    const bool hant = parts.contains(QStringLiteral("hant"));
    const bool hans = parts.contains(QStringLiteral("hans"));
    if (parts.first() == u"yue" && hant && !hans)
        return QStringLiteral("yue-Hant");
    if (isTraditionalChineseParts(parts)) {
        if (parts.contains(QStringLiteral("hk")) || parts.contains(QStringLiteral("mo")))
            return QStringLiteral("zh-Hant-HK");
        if (parts.contains(QStringLiteral("tw")))
            return QStringLiteral("zh-Hant-TW");
        return QStringLiteral("zh-Hant");
    }
    return parts.first();
}

bool LanguageMatcher::translationsMatch(const QString &a, const QString &b)
{
    return translationLanguageCode(a) == translationLanguageCode(b);
}

bool LanguageMatcher::isOutputVariant(const QString &code)
{
    return translationLanguageCode(code).contains(QLatin1Char('-'));
}

std::optional<QString>
LanguageMatcher::normalizeMetadataLanguage(const std::optional<QStringList> &tokens)
{
    if (!tokens)
        return std::nullopt;
    for (const QString &token : *tokens) {
        if (std::optional<QString> code = metadataLanguageOf(token))
            return code;
    }
    return std::nullopt;
}

QString normalizeFontLanguageCode(const QString &code)
{
    const QString normalized = code.trimmed().toLower().replace(QLatin1Char('_'), QLatin1Char('-'));
    return normalized.section(QLatin1Char('-'), 0, 0);
}

} // namespace velmo
