#pragma once

// The languages the server supports and the counts of the user's recent transcription
// languages, with the values derived from them: the dominant transcription language and the
// translation-language choices.

#include "core/json/json_reader.h"
#include "core/json/json_writer.h"

#include <QList>
#include <QString>
#include <optional>

namespace velmo {

// How spoken practice in one language is scored.
struct SpeechEvaluationCapability
{
    // "stkouyu" (the speech-evaluation plugin) or a server engine such as "doubao" or "asr".
    QString source;
    bool supportsStrictness = false;
    bool supportsDialect = false;

    bool operator==(const SpeechEvaluationCapability &) const = default;
    static SpeechEvaluationCapability fromJson(const json::Value &value);
    json::Object toJson() const;
    QString toString() const;
};

size_t qHash(const SpeechEvaluationCapability &record, size_t seed = 0) noexcept;

// One language the user may learn.
struct LanguageConfig
{
    // "zh", "yue", "zh-Hant-TW", ...
    QString code;
    // Display name in Chinese.
    QString language;
    // Display name in English.
    QString languageEn;
    // Code of the country whose flag stands for the language ("tw", "hk").
    QString countryCode;
    std::optional<bool> ttsSupported;
    std::optional<bool> hasDialects;
    std::optional<SpeechEvaluationCapability> speechEvaluation;

    bool operator==(const LanguageConfig &) const = default;
    static LanguageConfig fromJson(const json::Value &value);
    json::Object toJson() const;
    QString toString() const;
};

size_t qHash(const LanguageConfig &record, size_t seed = 0) noexcept;

// The translation-language choices built from the learnable languages, in their order: "zh"
// becomes Simplified Chinese followed by Traditional Chinese of Taiwan and of Hong Kong, "yue" and
// "yue-Hant" become one "yue-Hant" entry, the server's own "zh-Hant..." entries are dropped,
// and every other entry stays as it is. Codes compare exactly.
QList<LanguageConfig> translationLanguages(const QList<LanguageConfig> &languages);

// One entry of the server's language-selection list.
struct LanguageSelectConfig
{
    QString code;
    QString language;
    std::optional<QString> languageEn;

    bool operator==(const LanguageSelectConfig &) const = default;
    static LanguageSelectConfig fromJson(const json::Value &value);
    json::Object toJson() const;
    QString toString() const;
};

size_t qHash(const LanguageSelectConfig &record, size_t seed = 0) noexcept;

struct RecentLanguageUsage
{
    QString code;
    qint64 count = 0;

    bool operator==(const RecentLanguageUsage &) const = default;
    static RecentLanguageUsage fromJson(const json::Value &value);
    json::Object toJson() const;
    QString toString() const;
};

size_t qHash(const RecentLanguageUsage &record, size_t seed = 0) noexcept;

// How often each language occurred among the user's recent transcriptions.
struct RecentTranscriptionLanguages
{
    // Transcriptions counted.
    qint64 total = 0;
    // In the server's order; the first is the most used.
    QList<RecentLanguageUsage> languages;

    // The first entry, if any.
    std::optional<RecentLanguageUsage> topLanguage() const;
    // The top language's share of `total`, not clamped; 0.0 without a top language or a total.
    double dominance() const;
    // The top language's code once at least three transcriptions were counted and it holds at
    // least 70% of them; otherwise none.
    std::optional<QString> dominantCode() const;

    bool operator==(const RecentTranscriptionLanguages &) const = default;
    static RecentTranscriptionLanguages fromJson(const json::Value &value);
    json::Object toJson() const;
    QString toString() const;
};

size_t qHash(const RecentTranscriptionLanguages &record, size_t seed = 0) noexcept;

} // namespace velmo
