#include "shared/models/audio/my_media_item.h"

#include "core/json/json_reader.h"
#include "core/json/json_writer.h"
#include "core/utils/record_hash.h"
#include "core/utils/record_text.h"

#include <QMetaType>
#include <QVariant>

namespace velmo {

namespace {

const QString kExtraYoutubeVideoId = QStringLiteral("youtubeVideoId");
const QString kExtraCollectionId = QStringLiteral("collectionId");
const QString kExtraTranscriptId = QStringLiteral("transcriptId");
const QString kExtraPosition = QStringLiteral("position");

std::optional<QString> mediaExtraText(const QVariantMap &extras, const QString &name)
{
    const QVariant value = extras.value(name);
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    return value.toString();
}

std::optional<qint64> mediaExtraWholeNumber(const QVariantMap &extras, const QString &name)
{
    const QVariant value = extras.value(name);
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return value.toLongLong();
    default:
        return std::nullopt;
    }
}

QVariant mediaExtraValue(const std::optional<QString> &text)
{
    return text ? QVariant(*text) : QVariant();
}

std::optional<std::chrono::microseconds> wholeMicroseconds(const std::optional<qint64> &count)
{
    if (!count)
        return std::nullopt;
    return std::chrono::microseconds(*count);
}

} // namespace

MyMediaItem MyMediaItem::fromJson(const json::Value &value)
{
    const json::ObjectReader in(value, "MyMediaItem");
    MyMediaItem item;
    item.id = in.required<QString>("id");
    item.title = in.required<QString>("title");
    item.album = in.optional<QString>("album");
    item.artist = in.optional<QString>("artist");
    item.genre = in.optional<QString>("genre");
    item.duration = wholeMicroseconds(in.optional<qint64>("duration"));
    item.artUri = in.optional<QString>("artUri");
    item.youtubeVideoId = in.optional<QString>("youtubeVideoId");
    item.collectionId = in.optional<QString>("collectionId");
    item.transcriptId = in.optional<QString>("transcriptId");
    item.position = in.optional<qint64>("position");
    return item;
}

json::Object MyMediaItem::toJson() const
{
    json::ObjectWriter out;
    out.set("id", id)
        .set("title", title)
        .set("album", album)
        .set("artist", artist)
        .set("genre", genre)
        .set("duration", duration ? std::optional<qint64>(duration->count()) : std::nullopt)
        .set("artUri", artUri)
        .set("youtubeVideoId", youtubeVideoId)
        .set("collectionId", collectionId)
        .set("transcriptId", transcriptId)
        .set("position", position);
    return out.take();
}

QString MyMediaItem::toString() const
{
    return RecordText("MyMediaItem")
        .field("id", id)
        .field("title", title)
        .field("album", album)
        .field("artist", artist)
        .field("genre", genre)
        .field("duration", duration)
        .field("artUri", artUri)
        .field("youtubeVideoId", youtubeVideoId)
        .field("collectionId", collectionId)
        .field("transcriptId", transcriptId)
        .field("position", position)
        .take();
}

MyMediaItem MyMediaItem::fromHandlerItem(const AudioMediaItem &item)
{
    MyMediaItem mine;
    mine.id = item.id;
    mine.title = item.title;
    mine.artist = item.artist;
    mine.duration = item.duration;
    if (item.artUri)
        mine.artUri = item.artUri->toString();
    mine.youtubeVideoId = mediaExtraText(item.extras, kExtraYoutubeVideoId);
    mine.collectionId = mediaExtraText(item.extras, kExtraCollectionId);
    mine.transcriptId = mediaExtraText(item.extras, kExtraTranscriptId);
    mine.position = mediaExtraWholeNumber(item.extras, kExtraPosition);
    return mine;
}

AudioMediaItem MyMediaItem::toHandlerItem() const
{
    AudioMediaItem item;
    item.id = id;
    item.title = title;
    item.artist = artist;
    item.duration = duration;
    if (artUri)
        item.artUri = QUrl(*artUri);
    item.playable = true;
    item.extras.insert(kExtraYoutubeVideoId, mediaExtraValue(youtubeVideoId));
    item.extras.insert(kExtraCollectionId, mediaExtraValue(collectionId));
    item.extras.insert(kExtraTranscriptId, mediaExtraValue(transcriptId));
    item.extras.insert(kExtraPosition, position ? QVariant(*position) : QVariant());
    return item;
}

VELMO_RECORD_HASH(MyMediaItem)

} // namespace velmo
