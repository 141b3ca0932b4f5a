#pragma once

// A retelling of one transcript to the AI coach: its turns as the server keeps them and as the
// live session builds them on this device, and the coach's suggested rewordings.

#include "core/json/json_reader.h"
#include "core/json/json_writer.h"

#include <QList>
#include <QString>
#include <optional>

namespace velmo {

// How the learner talks to the coach: a live spoken conversation, or one message at a time.
// Messages name the modes by their value names, "conversation" and "chat".
enum class RetellingInteractionMode { conversation, chat };
const json::EnumCodec<RetellingInteractionMode> &retellingInteractionModeCodec();

struct RetellingExpressionSuggestion
{
    // What the learner said.
    QString original;
    QString replacement;
    QString reason;

    bool operator==(const RetellingExpressionSuggestion &) const = default;
    static RetellingExpressionSuggestion fromJson(const json::Value &value);
    json::Object toJson() const;
    QString toString() const;
};

size_t qHash(const RetellingExpressionSuggestion &record, size_t seed = 0) noexcept;

// One turn. `liveTurnSequence`, `provisional` and `localPath` belong to the live session on this
// device: they are never read from or written to JSON, but take part in equality.
struct RetellingSessionMessage
{
    static QString userRole() { return QStringLiteral("user"); }
    static QString coachRole() { return QStringLiteral("coach"); }
    static QString speechMode() { return QStringLiteral("speech"); }
    static QString interruptedStatus() { return QStringLiteral("interrupted"); }

    // "user" or "coach".
    QString role;
    QString content;
    // "speech" for a spoken turn.
    std::optional<QString> mode;
    // "conversation" or "chat".
    std::optional<QString> interactionMode;
    // "interrupted" when the learner cut the coach's reply off.
    std::optional<QString> responseStatus;
    std::optional<qint64> turnId;
    std::optional<qint64> turnIndex;
    std::optional<qint64> liveTurnSequence;
    // True while a live turn is still a draft.
    bool provisional = false;
    std::optional<QString> audioUrl;
    std::optional<QString> audioPlayUrl;
    // Whole seconds.
    std::optional<qint64> durationSeconds;
    std::optional<RetellingExpressionSuggestion> suggestion;
    // The turn's audio clip on this device.
    std::optional<QString> localPath;

    // A spoken turn: `mode` is exactly "speech".
    bool isVoice() const;

    bool operator==(const RetellingSessionMessage &) const = default;
    static RetellingSessionMessage fromJson(const json::Value &value);
    json::Object toJson() const;
    QString toString() const;
};

size_t qHash(const RetellingSessionMessage &record, size_t seed = 0) noexcept;

struct RetellingSession
{
    // In the server's order.
    std::optional<QList<RetellingSessionMessage>> messages;
    // The coach's opening line.
    std::optional<QString> opening;

    bool operator==(const RetellingSession &) const = default;
    static RetellingSession fromJson(const json::Value &value);
    json::Object toJson() const;
    QString toString() const;
};

size_t qHash(const RetellingSession &record, size_t seed = 0) noexcept;

} // namespace velmo
