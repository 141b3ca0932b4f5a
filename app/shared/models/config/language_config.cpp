#include "shared/models/config/language_config.h"

#include "core/utils/record_hash.h"
#include "core/utils/record_text.h"

namespace velmo {

namespace {

constexpr qint64 kMinTranscriptionsForDominance = 3;
constexpr double kMinDominance = 0.7;

LanguageConfig traditionalChinese(const char *code, const char *language, const char *languageEn,
                                  const char *countryCode)
{
    LanguageConfig config;
    config.code = QString::fromUtf8(code);
    config.language = QString::fromUtf8(language);
    config.languageEn = QString::fromUtf8(languageEn);
    config.countryCode = QString::fromUtf8(countryCode);
    return config;
}

bool containsCode(const QList<LanguageConfig> &languages, const QString &code)
{
    for (const LanguageConfig &language : languages) {
        if (language.code == code)
            return true;
    }
    return false;
}

} // namespace

SpeechEvaluationCapability SpeechEvaluationCapability::fromJson(const json::Value &value)
{
    const json::ObjectReader in(value, "SpeechEvaluationCapability");
    SpeechEvaluationCapability capability;
    capability.source = in.required<QString>("source");
    capability.supportsStrictness = in.valueOr<bool>("supportsStrictness", false);
    capability.supportsDialect = in.valueOr<bool>("supportsDialect", false);
    return capability;
}

json::Object SpeechEvaluationCapability::toJson() const
{
    json::ObjectWriter out;
    out.set("source", source)
        .set("supportsStrictness", supportsStrictness)
        .set("supportsDialect", supportsDialect);
    return out.take();
}

QString SpeechEvaluationCapability::toString() const
{
    return RecordText("SpeechEvaluationCapability")
        .field("source", source)
        .field("supportsStrictness", supportsStrictness)
        .field("supportsDialect", supportsDialect)
        .take();
}

LanguageConfig LanguageConfig::fromJson(const json::Value &value)
{
    const json::ObjectReader in(value, "LanguageConfig");
    LanguageConfig config;
    config.code = in.required<QString>("code");
    config.language = in.required<QString>("language");
    config.languageEn = in.required<QString>("languageEn");
    config.countryCode = in.required<QString>("countryCode");
    config.ttsSupported = in.optional<bool>("ttsSupported");
    config.hasDialects = in.optional<bool>("hasDialects");
    config.speechEvaluation = in.optional<SpeechEvaluationCapability>("speechEvaluation");
    return config;
}

json::Object LanguageConfig::toJson() const
{
    json::ObjectWriter out;
    out.set("code", code)
        .set("language", language)
        .set("languageEn", languageEn)
        .set("countryCode", countryCode)
        .set("ttsSupported", ttsSupported)
        .set("hasDialects", hasDialects)
        .set("speechEvaluation", speechEvaluation);
    return out.take();
}

QString LanguageConfig::toString() const
{
    return RecordText("LanguageConfig")
        .field("code", code)
        .field("language", language)
        .field("languageEn", languageEn)
        .field("countryCode", countryCode)
        .field("ttsSupported", ttsSupported)
        .field("hasDialects", hasDialects)
        .field("speechEvaluation", speechEvaluation)
        .take();
}

QList<LanguageConfig> translationLanguages(const QList<LanguageConfig> &languages)
{
    static const QString kChinese = QStringLiteral("zh");
    static const QString kTraditionalPrefix = QStringLiteral("zh-Hant");
    static const QString kCantonese = QStringLiteral("yue");
    static const QString kTraditionalCantonese = QStringLiteral("yue-Hant");

    QList<LanguageConfig> result;
    result.reserve(languages.size() + 2);
    for (const LanguageConfig &language : languages) {
        if (language.code == kChinese) {
            LanguageConfig simplified = language;
            simplified.language = QStringLiteral("简体中文");
            simplified.languageEn = QStringLiteral("Simplified Chinese");
            result.append(simplified);
            result.append(traditionalChinese("zh-Hant-TW", "繁體中文（台灣）",
                                             "Traditional Chinese (Taiwan)", "tw"));
            result.append(traditionalChinese("zh-Hant-HK", "繁體中文（香港）",
                                             "Traditional Chinese (Hong Kong)", "hk"));
        } else if (language.code == kCantonese || language.code == kTraditionalCantonese) {
            if (containsCode(result, kTraditionalCantonese))
                continue;
            LanguageConfig cantonese = language;
            cantonese.code = kTraditionalCantonese;
            result.append(cantonese);
        } else if (language.code.startsWith(kTraditionalPrefix)) {
            continue;
        } else {
            result.append(language);
        }
    }
    return result;
}

LanguageSelectConfig LanguageSelectConfig::fromJson(const json::Value &value)
{
    const json::ObjectReader in(value, "LanguageSelectConfig");
    LanguageSelectConfig config;
    config.code = in.required<QString>("code");
    config.language = in.required<QString>("language");
    config.languageEn = in.optional<QString>("languageEn");
    return config;
}

json::Object LanguageSelectConfig::toJson() const
{
    json::ObjectWriter out;
    out.set("code", code).set("language", language).set("languageEn", languageEn);
    return out.take();
}

QString LanguageSelectConfig::toString() const
{
    return RecordText("LanguageSelectConfig")
        .field("code", code)
        .field("language", language)
        .field("languageEn", languageEn)
        .take();
}

RecentLanguageUsage RecentLanguageUsage::fromJson(const json::Value &value)
{
    const json::ObjectReader in(value, "RecentLanguageUsage");
    RecentLanguageUsage usage;
    usage.code = in.required<QString>("code");
    usage.count = in.required<qint64>("count");
    return usage;
}

json::Object RecentLanguageUsage::toJson() const
{
    json::ObjectWriter out;
    out.set("code", code).set("count", count);
    return out.take();
}

QString RecentLanguageUsage::toString() const
{
    return RecordText("RecentLanguageUsage").field("code", code).field("count", count).take();
}

std::optional<RecentLanguageUsage> RecentTranscriptionLanguages::topLanguage() const
{
    if (languages.isEmpty())
        return std::nullopt;
    return languages.first();
}

double RecentTranscriptionLanguages::dominance() const
{
    const std::optional<RecentLanguageUsage> top = topLanguage();
    if (!top || total <= 0)
        return 0.0;
    return static_cast<double>(top->count) / static_cast<double>(total);
}

std::optional<QString> RecentTranscriptionLanguages::dominantCode() const
{
    if (total < kMinTranscriptionsForDominance || dominance() < kMinDominance)
        return std::nullopt;
    const std::optional<RecentLanguageUsage> top = topLanguage();
    if (!top)
        return std::nullopt;
    return top->code;
}

RecentTranscriptionLanguages RecentTranscriptionLanguages::fromJson(const json::Value &value)
{
    const json::ObjectReader in(value, "RecentTranscriptionLanguages");
    RecentTranscriptionLanguages recent;
    recent.total = in.valueOr<qint64>("total", 0);
    recent.languages = in.valueOr<QList<RecentLanguageUsage>>("languages", {});
    return recent;
}

json::Object RecentTranscriptionLanguages::toJson() const
{
    json::ObjectWriter out;
    out.set("total", total).set("languages", languages);
    return out.take();
}

QString RecentTranscriptionLanguages::toString() const
{
    return RecordText("RecentTranscriptionLanguages")
        .field("total", total)
        .field("languages", languages)
        .take();
}

VELMO_RECORD_HASH(SpeechEvaluationCapability)
VELMO_RECORD_HASH(LanguageConfig)
VELMO_RECORD_HASH(LanguageSelectConfig)
VELMO_RECORD_HASH(RecentLanguageUsage)
VELMO_RECORD_HASH(RecentTranscriptionLanguages)

} // namespace velmo
