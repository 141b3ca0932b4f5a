#pragma once

// The user's settings as the server keeps them: languages, daily goal, segment length, voices,
// book reader and read-aloud preferences, the player defaults held on the server and the AI
// preferences.

#include "core/json/json_reader.h"
#include "core/json/json_writer.h"
#include "core/utils/string_map.h"
#include "shared/models/user/ai_preferences.h"
#include "shared/models/user/keyed_map.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

namespace velmo {

// One chosen offline voice.
struct BookTtsLocalVoicePreference
{
    // The voice within the offline speech model.
    QString voiceId;
    std::optional<QString> modelId;

    bool operator==(const BookTtsLocalVoicePreference &) const = default;
    static BookTtsLocalVoicePreference fromJson(const json::Value &value);
    json::Object toJson() const;
    QString toString() const;
};

size_t qHash(const BookTtsLocalVoicePreference &record, size_t seed = 0) noexcept;

// The book reader's and read-aloud's preferences.
struct BookTtsPreferences
{
    std::optional<bool> readerUsePagedMode;
    std::optional<bool> readerShowTranslation;
    // Read-aloud speed factor.
    std::optional<double> ttsSpeed;
    // Read-aloud language code per book, keyed by the book's transcript id in decimal digits.
    StringMap ttsLanguageByTranscript;
    // The chosen offline voice per language code.
    KeyedMap<BookTtsLocalVoicePreference> localVoiceByLanguage;

    // The key of a book's entry in `ttsLanguageByTranscript`.
    static QString transcriptKey(qint64 transcriptId) { return QString::number(transcriptId); }

    bool operator==(const BookTtsPreferences &) const = default;
    static BookTtsPreferences fromJson(const json::Value &value);
    json::Object toJson() const;
    QString toString() const;
};

size_t qHash(const BookTtsPreferences &record, size_t seed = 0) noexcept;

// The player defaults that the server keeps for the user. Every field but `presentKeys` is
// absent when the server states nothing for it. `presentKeys` holds every key of the object the
// record was read from, null-valued and unknown ones included, so that a key sent as null can be
// told from a key not sent; it is never written, but takes part in equality.
struct LearningDefaults
{
    std::optional<QString> playLoopMode;
    std::optional<qint64> singleSentenceLoopTargetCount;
    std::optional<qint64> singleSentenceLoopIntervalSeconds;
    std::optional<qint64> fullLoopTargetCount;
    std::optional<bool> showSubtitle;
    // "none", "show" or "clickToShow".
    std::optional<QString> translateDisplayMode;
    std::optional<QString> subtitleDisplayMode;
    std::optional<bool> autoPlayWordPronunciation;
    std::optional<bool> skipHiddenContent;
    std::optional<QString> sentenceHighlightMode;
    std::optional<bool> japaneseChunkFocus;
    std::optional<QString> subtitleHighlightColor;
    std::optional<QString> subtitleHighlightCustomColor;
    QSet<QString> presentKeys;

    bool operator==(const LearningDefaults &) const = default;
    static LearningDefaults fromJson(const json::Value &value);
    // The thirteen field keys, nulls included; never `presentKeys`.
    json::Object toJson() const;
    // Ends with `presentKeys`, sorted.
    QString toString() const;
};

size_t qHash(const LearningDefaults &record, size_t seed = 0) noexcept;

struct UserSetting
{
    QString nativeLanguage = QStringLiteral("zh");
    QString aiLanguage = QStringLiteral("zh");
    // Language codes; the first is the primary learning language.
    QStringList learningLanguageList;
    // Seconds per segment in segment learning.
    qint64 splitDuration = 180;
    // The daily study goal in seconds.
    qint64 goal = 300;
    // The preferred voice id per language code.
    StringMap ttsVoicePreferences;
    // "cloud" or "local"; any other value counts as not chosen.
    std::optional<QString> bookTtsSource;
    BookTtsPreferences bookTtsPreferences;
    std::optional<QString> defaultTranscriptionLanguage;
    // Readers take null as true.
    std::optional<bool> detectContentBlocks;
    std::optional<LearningDefaults> learningDefaults;
    std::optional<AiPreferences> aiPreferences;

    bool operator==(const UserSetting &) const = default;
    static UserSetting fromJson(const json::Value &value);
    json::Object toJson() const;
    QString toString() const;
};

size_t qHash(const UserSetting &record, size_t seed = 0) noexcept;

} // namespace velmo
