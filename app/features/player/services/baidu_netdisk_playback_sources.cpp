#include "features/player/services/baidu_netdisk_playback_sources.h"

#include "core/config/constant.h"
#include "core/utils/record_hash.h"
#include "core/utils/record_text.h"
#include "features/player/services/media_playback_source.h"
#include "shared/repository/baidu_netdisk_repository.h"
#include "shared/storage/preferences_store.h"

#include <QSet>

#include <qcoro/qcorofuture.h>

namespace velmo {

namespace {

QString kindName(BaiduNetdiskPlaybackSourceKind kind)
{
    switch (kind) {
    case BaiduNetdiskPlaybackSourceKind::hls:
        return QStringLiteral("hls");
    case BaiduNetdiskPlaybackSourceKind::originalDownload:
        return QStringLiteral("originalDownload");
    case BaiduNetdiskPlaybackSourceKind::cloudVideo:
        return QStringLiteral("cloudVideo");
    case BaiduNetdiskPlaybackSourceKind::opus:
        return QStringLiteral("opus");
    }
    return {};
}

// A CDN key made absolute; nothing for an empty key.
std::optional<QString> cdnAddress(const std::optional<QString> &key)
{
    const QString text = key ? key->trimmed() : QString();
    if (text.isEmpty())
        return std::nullopt;
    return getMediaUrl(text);
}

class SourceList
{
public:
    void add(BaiduNetdiskPlaybackSourceKind kind, const std::optional<QString> &url,
             MediaType mediaType, std::optional<StringMap> headers = std::nullopt)
    {
        const QString trimmed = url ? url->trimmed() : QString();
        if (trimmed.isEmpty())
            return;
        const QString identity = mediaPlaybackSourceIdentity(trimmed, headers);
        if (m_identities.contains(identity))
            return;
        m_identities.insert(identity);
        m_sources.append({trimmed, mediaType, std::move(headers), kind});
    }
    QList<BaiduNetdiskPlaybackSource> take() { return std::move(m_sources); }

private:
    QList<BaiduNetdiskPlaybackSource> m_sources;
    QSet<QString> m_identities;
};

} // namespace

QString BaiduNetdiskPlaybackSource::toString() const
{
    return RecordText("BaiduNetdiskPlaybackSource")
        .field("url", url)
        .field("mediaType", mediaTypeName(mediaType))
        .field("httpHeaders", httpHeaders)
        .field("kind", kindName(kind))
        .take();
}

VELMO_RECORD_HASH(BaiduNetdiskPlaybackSource)

QList<BaiduNetdiskPlaybackSource>
buildBaiduNetdiskPlaybackSources(const std::optional<BaiduNetdiskPlaybackStream> &stream,
                                 const BaiduNetdiskImportResponse &response,
                                 const std::optional<Transcript> &transcript)
{
    const std::optional<TranscriptMedia> media = transcript ? transcript->media : std::nullopt;
    SourceList sources;
    if (response.meta.category == BaiduNetdiskFileMeta::kVideoCategory) {
        if (stream)
            sources.add(BaiduNetdiskPlaybackSourceKind::hls, stream->streamUrl(), MediaType::video,
                        stream->httpHeaders());
        sources.add(BaiduNetdiskPlaybackSourceKind::originalDownload, response.downloadLink,
                    MediaType::video);
        if (media)
            sources.add(BaiduNetdiskPlaybackSourceKind::cloudVideo, cdnAddress(media->video),
                        MediaType::video);
    } else {
        sources.add(BaiduNetdiskPlaybackSourceKind::originalDownload, response.downloadLink,
                    MediaType::audio);
    }
    if (media)
        sources.add(BaiduNetdiskPlaybackSourceKind::opus, cdnAddress(media->opus),
                    MediaType::audio);
    return sources.take();
}

BaiduNetdiskSpeedTipGate::BaiduNetdiskSpeedTipGate(PreferencesStore &preferences,
                                                   BaiduNetdiskRepository &repository)
    : BaiduNetdiskSpeedTipGate(preferences, [&repository] { return repository.fetchVipType(); })
{}

BaiduNetdiskSpeedTipGate::BaiduNetdiskSpeedTipGate(PreferencesStore &preferences,
                                                   VipTypeLookup vipType)
    : m_preferences(preferences)
    , m_vipType(std::move(vipType))
{}

QCoro::Task<bool> BaiduNetdiskSpeedTipGate::shouldShow()
{
    const QString key = QString::fromLatin1(kShownKey);
    if (m_preferences.getBool(key).value_or(false))
        co_return false;
    const LifetimeToken alive = m_lifetime.token().with(m_preferences.lifetime());
    const std::optional<qint64> vipType = co_await m_vipType();
    if (!alive || !vipType)
        co_return false;
    co_await m_preferences.setBool(key, true);
    co_return *vipType == 0;
}

} // namespace velmo
