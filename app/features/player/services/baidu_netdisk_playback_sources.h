#pragma once

// The ways one file on the user's cloud drive can be played, in the order a player tries them,
// and the one-time tip that the drive limits download speed for ordinary accounts.

#include "core/async/lifetime_guard.h"
#include "core/utils/string_map.h"
#include "shared/models/cloud_drive/baidu_netdisk_import_response.h"
#include "shared/models/cloud_drive/baidu_netdisk_playback.h"
#include "shared/models/config/media_type.h"
#include "shared/models/transcript/transcript.h"

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace velmo {

class BaiduNetdiskRepository;
class PreferencesStore;

// Where an entry comes from, in the order tried.
enum class BaiduNetdiskPlaybackSourceKind { hls, originalDownload, cloudVideo, opus };

struct BaiduNetdiskPlaybackSource
{
    // Trimmed.
    QString url;
    // `video` or `audio`.
    MediaType mediaType = MediaType::video;
    std::optional<StringMap> httpHeaders;
    BaiduNetdiskPlaybackSourceKind kind = BaiduNetdiskPlaybackSourceKind::originalDownload;

    bool operator==(const BaiduNetdiskPlaybackSource &) const = default;
    QString toString() const;
};

size_t qHash(const BaiduNetdiskPlaybackSource &record, size_t seed = 0) noexcept;

// For a video: the drive's stream, the download link and the transcript's CDN video; for any
// other file the download link as audio; last the transcript's Opus audio. Empty addresses and
// entries equal in address and headers to an earlier one are left out.
QList<BaiduNetdiskPlaybackSource>
buildBaiduNetdiskPlaybackSources(const std::optional<BaiduNetdiskPlaybackStream> &stream,
                                 const BaiduNetdiskImportResponse &response,
                                 const std::optional<Transcript> &transcript);

// Offers the speed tip once: never again after the account's tier was known, whatever it was.
class BaiduNetdiskSpeedTipGate
{
public:
    static constexpr char kShownKey[] = "baidu_netdisk_speed_tip_shown";
    // The linked account's tier (0 for an ordinary account), or none when it cannot be told.
    using VipTypeLookup = std::function<QCoro::Task<std::optional<qint64>>()>;

    // Both must outlive the gate.
    BaiduNetdiskSpeedTipGate(PreferencesStore &preferences, BaiduNetdiskRepository &repository);
    BaiduNetdiskSpeedTipGate(PreferencesStore &preferences, VipTypeLookup vipType);

    // Errors of the lookup other than the repository's own reach the caller.
    QCoro::Task<bool> shouldShow();

private:
    PreferencesStore &m_preferences;
    VipTypeLookup m_vipType;
    LifetimeGuard m_lifetime{"The cloud-drive speed tip gate"};
};

} // namespace velmo
