// What screens and services ask of a transcript: which audio to play and list, its language and
// kind, its cloud copy and its original address. Pure functions of the record, the media host
// setting and the expression catalog in force.

#include "shared/models/transcript/transcript.h"

#include "core/config/constant.h"
#include "core/utils/white_space.h"

#include <cmath>
#include <initializer_list>

namespace velmo {

namespace {

const QString kWebArticleType = QStringLiteral("web_article");

// The first candidate that is not blank, trimmed.
std::optional<QString> firstNonEmpty(std::initializer_list<std::optional<QString>> candidates)
{
    for (const std::optional<QString> &candidate : candidates) {
        if (!candidate)
            continue;
        QString trimmed = trimWhiteSpace(*candidate);
        if (!trimmed.isEmpty())
            return trimmed;
    }
    return std::nullopt;
}

std::optional<QUrl> buildMediaArtUri(const std::optional<QString> &cover)
{
    const std::optional<QString> address = getMediaUrl(cover);
    if (!address)
        return std::nullopt;
    const QString trimmed = trimWhiteSpace(*address);
    if (trimmed.isEmpty())
        return std::nullopt;
    const QUrl url(trimmed);
    if (!url.isValid())
        return std::nullopt;
    return url;
}

template<typename Record, typename Field>
auto fieldOf(const std::optional<Record> &record, Field Record::*field) -> Field
{
    return record ? (*record).*field : Field{};
}

} // namespace

std::optional<QString> Transcript::listenOpusPath() const
{
    return firstNonEmpty({fieldOf(media, &TranscriptMedia::opus),
                          fieldOf(contentEpisode, &ContentEpisode::opusUrl)});
}

std::optional<QString> Transcript::listenOpusUrl() const
{
    const std::optional<QString> path = listenOpusPath();
    if (!path)
        return std::nullopt;
    return getAudioUrl(path);
}

bool Transcript::canUseForListen() const
{
    return status == TranscriptStatus::succeeded && listenOpusPath().has_value();
}

std::chrono::seconds Transcript::listenDuration() const
{
    if (media) {
        for (const std::optional<qint64> &seconds :
             {media->duration, media->audioDuration, media->videoDuration}) {
            if (seconds)
                return std::chrono::seconds(*seconds);
        }
    }
    if (contentEpisode && contentEpisode->duration)
        return std::chrono::seconds(std::llround(*contentEpisode->duration));
    return std::chrono::seconds(0);
}

std::optional<QString> Transcript::playbackAudioUrl() const
{
    const std::optional<QString> opus = firstNonEmpty({fieldOf(media, &TranscriptMedia::opus)});
    if (!opus)
        return std::nullopt;
    const QString audio = getAudioUrl(opus);

    const std::optional<ContentSource> owner =
        contentSource ? contentSource
                      : fieldOf(contentEpisode, &ContentEpisode::source).toOptional();
    if (!owner || !owner->isOfficialManagedSource() || !contentEpisode)
        return audio;
    const ContentEpisode &episode = *contentEpisode;
    if (episode.videoUrl || episode.originalVideoUrl || !episode.audioUrl || !episode.opusUrl)
        return audio;
    // An official source's episode whose Opus audio is the transcript's own plays the episode's
    // audio address instead.
    if (episode.audioUrl->startsWith(QStringLiteral("/content-source/")) &&
        getAudioUrl(episode.opusUrl) == audio)
        return getAudioUrl(episode.audioUrl);
    return audio;
}

std::optional<ListenMediaItem>
Transcript::toListenMediaItem(const std::optional<QString> &localAudioAddress) const
{
    if (!canUseForListen())
        return std::nullopt;
    ListenMediaItem item;
    item.id =
        firstNonEmpty({localAudioAddress, playbackAudioUrl(), listenOpusUrl()}).value_or(QString());
    const std::optional<QString> cover = fieldOf(media, &TranscriptMedia::cover);
    item.artUri =
        buildMediaArtUri(cover ? cover : fieldOf(contentEpisode, &ContentEpisode::coverUrl));
    item.title = name;
    if (collection)
        item.artist = collection->name;
    else if (contentSource)
        item.artist = contentSource->name;
    item.duration = listenDuration();
    item.playable = true;
    item.extras.insert(QStringLiteral("transcriptId"), QString::number(id));
    item.extras.insert(QStringLiteral("collectionId"),
                       collectionId ? QVariant(QString::number(*collectionId)) : QVariant());
    return item;
}

std::optional<QString> Transcript::primaryLanguageHint() const
{
    if (!languageHints)
        return std::nullopt;
    for (const QString &hint : *languageHints) {
        QString trimmed = trimWhiteSpace(hint);
        if (!trimmed.isEmpty())
            return trimmed;
    }
    return std::nullopt;
}

std::optional<ExpressionCatalogLanguage> Transcript::expressionLanguage() const
{
    const std::optional<QString> hint = primaryLanguageHint();
    if (!hint)
        return std::nullopt;
    return ExpressionTypeConfig::catalog().languageFor(*hint);
}

std::optional<bool> Transcript::supportsExpressionHighlights() const
{
    if (!primaryLanguageHint())
        return std::nullopt;
    return expressionLanguage().has_value();
}

bool Transcript::needsArticleProcessing() const
{
    return type == kWebArticleType && status != TranscriptStatus::succeeded;
}

bool Transcript::isWebArticle() const
{
    return type == kWebArticleType || (book && book->source == kWebArticleType);
}

bool Transcript::isReaderContent() const
{
    if (!type)
        return false;
    return *type == QStringLiteral("epub") || *type == kWebArticleType ||
           *type == QStringLiteral("audiobook") || *type == QStringLiteral("pdf");
}

bool Transcript::isRemoteSource() const
{
    // Empty ids count as present here; an empty link does not.
    if (media && (media->bilibiliVideoId || media->youtubeVideoId || media->applePodcastUrl))
        return true;
    if (contentEpisodeId)
        return true;
    return isNonEmpty(fieldOf(media, &TranscriptMedia::linkUrl));
}

bool Transcript::hasCloudSyncMediaKey() const
{
    return isNonEmpty(fieldOf(media, &TranscriptMedia::video)) ||
           isNonEmpty(fieldOf(media, &TranscriptMedia::audio));
}

bool Transcript::hasPendingCloudSyncUpload() const
{
    if (!media || hasCloudSyncMediaKey() || media->status == QStringLiteral("FAILED"))
        return false;
    return !isBlank(media->uploadId);
}

std::optional<QString> Transcript::originalSourceUrl() const
{
    if (contentEpisode) {
        const std::optional<QString> &original = contentEpisode->originalVideoUrl
                                                     ? contentEpisode->originalVideoUrl
                                                     : contentEpisode->originalAudioUrl;
        if (isNonEmpty(original))
            return original;
    }
    if (!media)
        return std::nullopt;
    if (isNonEmpty(media->linkUrl))
        return media->linkUrl;
    if (isNonEmpty(media->youtubeVideoId))
        return QStringLiteral("https://") + Constant::youtubeWebHost() +
               QStringLiteral("/watch?v=") + *media->youtubeVideoId;
    if (isNonEmpty(media->bilibiliVideoId)) {
        QString address = QStringLiteral("https://") + Constant::bilibiliWebHost() +
                          QStringLiteral("/video/") + *media->bilibiliVideoId;
        if (media->bilibiliPageIndex)
            address += QStringLiteral("?p=") + QString::number(*media->bilibiliPageIndex);
        return address;
    }
    if (isNonEmpty(media->applePodcastUrl))
        return media->applePodcastUrl;
    return std::nullopt;
}

} // namespace velmo
