#include "shared/models/library/listen_list.h"

#include "core/utils/record_hash.h"
#include "core/utils/record_text.h"

namespace velmo {

ListenList ListenList::fromJson(const json::Value &value)
{
    const json::ObjectReader in(value, "ListenList");
    ListenList list;
    list.id = in.required<qint64>("id");
    list.name = in.required<QString>("name");
    list.userId = in.required<QString>("userId");
    list.createdAt = in.required<DateTime>("createdAt");
    list.updatedAt = in.required<DateTime>("updatedAt");
    list.lastPlayedTranscriptId = in.optional<qint64>("lastPlayedTranscriptId");
    list.lastPlayedTranscriptName = in.optional<QString>("lastPlayedTranscriptName");
    list.lastPlayedPosition = in.valueOr<qint64>("lastPlayedPosition", 0);
    list.lastPlayedDuration = in.valueOr<qint64>("lastPlayedDuration", 0);
    list.lastPlayedUpdatedAt = in.optional<DateTime>("lastPlayedUpdatedAt");
    list.transcripts = in.optional<QList<Transcript>>("transcripts");
    list.transcriptCount = in.valueOr<qint64>("transcriptCount", 0);
    return list;
}

json::Object ListenList::toJson() const
{
    json::ObjectWriter out;
    out.set("id", id)
        .set("name", name)
        .set("userId", userId)
        .set("createdAt", createdAt)
        .set("updatedAt", updatedAt)
        .set("lastPlayedTranscriptId", lastPlayedTranscriptId)
        .set("lastPlayedTranscriptName", lastPlayedTranscriptName)
        .set("lastPlayedPosition", lastPlayedPosition)
        .set("lastPlayedDuration", lastPlayedDuration)
        .set("lastPlayedUpdatedAt", lastPlayedUpdatedAt)
        .set("transcripts", transcripts)
        .set("transcriptCount", transcriptCount);
    return out.take();
}

QString ListenList::toString() const
{
    return RecordText("ListenList")
        .field("id", id)
        .field("name", name)
        .field("userId", userId)
        .field("createdAt", createdAt)
        .field("updatedAt", updatedAt)
        .field("lastPlayedTranscriptId", lastPlayedTranscriptId)
        .field("lastPlayedTranscriptName", lastPlayedTranscriptName)
        .field("lastPlayedPosition", lastPlayedPosition)
        .field("lastPlayedDuration", lastPlayedDuration)
        .field("lastPlayedUpdatedAt", lastPlayedUpdatedAt)
        .field("transcripts", transcripts)
        .field("transcriptCount", transcriptCount)
        .take();
}

QString ListenListPlaybackProgress::storageKey(qint64 listId)
{
    return QStringLiteral("listen_list_playback_progress:") + QString::number(listId);
}

std::optional<ListenListPlaybackProgress>
ListenListPlaybackProgress::fromStoredText(QByteArrayView text)
{
    if (text.isEmpty())
        return std::nullopt;
    try {
        const json::Value value = json::parse(text);
        const json::ObjectReader in(value, "ListenListPlaybackProgress");
        ListenListPlaybackProgress progress;
        progress.transcriptId = in.required<qint64>("transcriptId");
        progress.transcriptName = in.valueOr<QString>("transcriptName", QString());
        progress.position = in.valueOr<qint64>("position", 0);
        progress.duration = in.valueOr<qint64>("duration", 0);
        progress.updatedAtMillis = in.valueOr<qint64>("updatedAtMillis", 0);
        return progress;
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

QByteArray ListenListPlaybackProgress::toStoredText() const
{
    json::ObjectWriter out;
    out.set("transcriptId", transcriptId)
        .set("transcriptName", transcriptName)
        .set("position", position)
        .set("duration", duration)
        .set("updatedAtMillis", updatedAtMillis);
    return json::toText(json::Value(out.take()));
}

QString ListenListPlaybackProgress::toString() const
{
    return RecordText("ListenListPlaybackProgress")
        .field("transcriptId", transcriptId)
        .field("transcriptName", transcriptName)
        .field("position", position)
        .field("duration", duration)
        .field("updatedAtMillis", updatedAtMillis)
        .take();
}

VELMO_RECORD_HASH(ListenList)
VELMO_RECORD_HASH(ListenListPlaybackProgress)

} // namespace velmo
