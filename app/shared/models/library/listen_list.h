#pragma once

// A listen list: a playlist of the user's transcripts that the listen player plays one after
// another, with the last position the server keeps (`ListenList`), and the last position as
// the device keeps it in the preferences (`ListenListPlaybackProgress`).

#include "core/json/json_reader.h"
#include "core/json/json_writer.h"
#include "core/time/date_time.h"
#include "shared/models/transcript/transcript.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <optional>

namespace velmo {

struct ListenList
{
    qint64 id = 0;
    QString name;
    // The owner.
    QString userId;
    DateTime createdAt;
    DateTime updatedAt;
    std::optional<qint64> lastPlayedTranscriptId;
    std::optional<QString> lastPlayedTranscriptName;
    // Whole seconds.
    qint64 lastPlayedPosition = 0;
    qint64 lastPlayedDuration = 0;
    // When the server stored the position.
    std::optional<DateTime> lastPlayedUpdatedAt;
    // In the list's order, where the answer includes them.
    std::optional<QList<Transcript>> transcripts;
    qint64 transcriptCount = 0;

    bool operator==(const ListenList &) const = default;
    static ListenList fromJson(const json::Value &value);
    json::Object toJson() const;
    QString toString() const;
};

size_t qHash(const ListenList &record, size_t seed = 0) noexcept;

// The last position in one listen list as the device saved it: one JSON object per list under
// the preference key "listen_list_playback_progress:" and the list id.
struct ListenListPlaybackProgress
{
    qint64 transcriptId = 0;
    QString transcriptName;
    // Whole seconds.
    qint64 position = 0;
    qint64 duration = 0;
    // When it was saved, in milliseconds since the Unix epoch.
    qint64 updatedAtMillis = 0;

    static QString storageKey(qint64 listId);
    // No progress for empty text, text that is not a JSON object, a missing or non-numeric
    // transcript id or a value of another kind; never throws.
    static std::optional<ListenListPlaybackProgress> fromStoredText(QByteArrayView text);
    // All five keys.
    QByteArray toStoredText() const;

    bool operator==(const ListenListPlaybackProgress &) const = default;
    QString toString() const;
};

size_t qHash(const ListenListPlaybackProgress &record, size_t seed = 0) noexcept;

} // namespace velmo
