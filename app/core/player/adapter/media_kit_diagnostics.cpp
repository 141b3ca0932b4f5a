#include "core/player/adapter/media_kit_diagnostics.h"

#include "core/logging/url_redaction.h"
#include "core/player/player_log.h"

#include <QRegularExpression>
#include <QStringList>
#include <QUrl>

namespace velmo {

namespace {

const QString kRedacted = QStringLiteral("[REDACTED]");

bool isSecretKey(const QString &lowerKey, bool hasSig)
{
    static const QLatin1String kExact[] = {QLatin1String("access_token"), QLatin1String("adtoken"),
                                           QLatin1String("sig"), QLatin1String("signature")};
    static const QLatin1String kParts[] = {QLatin1String("token"),  QLatin1String("sig"),
                                           QLatin1String("secret"), QLatin1String("password"),
                                           QLatin1String("auth"),   QLatin1String("credential"),
                                           QLatin1String("policy")};
    for (const QLatin1String exact : kExact) {
        if (lowerKey == exact)
            return true;
    }
    if (hasSig && lowerKey == QLatin1String("url"))
        return true;
    for (const QLatin1String part : kParts) {
        if (lowerKey.contains(part))
            return true;
    }
    return false;
}

QString decodedKey(const QString &rawKey)
{
    QString key = rawKey;
    key.replace(QLatin1Char('+'), QLatin1Char(' '));
    return QUrl::fromPercentEncoding(key.toUtf8());
}

} // namespace

QString redactMediaUrlForDiagnostics(const QString &url)
{
    const QUrl parsed(url, QUrl::StrictMode);
    if (!parsed.isValid() || parsed.scheme().isEmpty())
        return url;
    const bool hasUserInfo = !parsed.userInfo().isEmpty();
    const qsizetype queryStart = url.indexOf(QLatin1Char('?'));
    if (queryStart < 0 && !hasUserInfo)
        return url;
    QString head = queryStart < 0 ? url : url.left(queryStart);
    QString query;
    QString fragment;
    if (queryStart >= 0) {
        query = url.mid(queryStart + 1);
        const qsizetype hash = query.indexOf(QLatin1Char('#'));
        if (hash >= 0) {
            fragment = query.mid(hash);
            query.truncate(hash);
        }
    }
    const QStringList pairs = query.split(QLatin1Char('&'), Qt::SkipEmptyParts);
    bool hasSig = false;
    for (const QString &pair : pairs) {
        if (decodedKey(pair.section(QLatin1Char('='), 0, 0)).toLower() == QLatin1String("sig"))
            hasSig = true;
    }
    bool redacted = false;
    QStringList kept;
    QStringList redactedKeys;
    for (const QString &pair : pairs) {
        const QString rawKey = pair.section(QLatin1Char('='), 0, 0);
        const QString key = decodedKey(rawKey);
        if (!isSecretKey(key.toLower(), hasSig)) {
            kept.append(pair);
            continue;
        }
        redacted = true;
        // One value per redacted key.
        if (redactedKeys.contains(key))
            continue;
        redactedKeys.append(key);
        kept.append(rawKey + QLatin1Char('=') + kRedacted);
    }
    if (hasUserInfo) {
        head = redactUrlUserInfo(head);
        redacted = true;
    }
    if (!redacted)
        return url;
    QString result = head;
    if (queryStart >= 0)
        result += QLatin1Char('?') + kept.join(QLatin1Char('&'));
    return result + fragment;
}

QString redactMediaUrlsInText(const QString &text)
{
    static const QRegularExpression address(
        QStringLiteral("[a-zA-Z][a-zA-Z0-9+.\\-]*://[^\\s\"'<>\\[\\]()]+"));
    QString result;
    qsizetype last = 0;
    QRegularExpressionMatchIterator it = address.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        QString address = match.captured();
        // Sentence punctuation after an address is not part of it.
        while (!address.isEmpty() && QStringLiteral(".,;:!?").contains(address.back()))
            address.chop(1);
        result += text.mid(last, match.capturedStart() - last);
        result += redactMediaUrlForDiagnostics(address);
        last = match.capturedStart() + address.size();
    }
    return result + text.mid(last);
}

bool hasConcreteVideoTrack(const QList<MpvTrack> &tracks)
{
    for (const MpvTrack &track : tracks) {
        if (track.type == QLatin1String("video"))
            return true;
    }
    return false;
}

VideoMetadataWatch::VideoMetadataWatch(Clock &clock, CrashReporter &reporter,
                                       const VideoPropertySource &source, Context context,
                                       std::chrono::milliseconds timeout)
    : m_clock(clock)
    , m_reporter(reporter)
    , m_source(source)
    , m_context(std::move(context))
    , m_timeout(timeout)
{}

void VideoMetadataWatch::reset()
{
    m_subscription.cancel();
    m_timer.reset();
    m_ready = false;
}

void VideoMetadataWatch::start()
{
    if (m_subscription.isActive() || m_ready)
        return;
    if (m_source.videoParams().hasSize()) {
        markReady();
        return;
    }
    m_subscription = m_source.videoParamsStream().listen([this](const MpvVideoParams &params) {
        if (m_ready || !params.hasSize())
            return;
        if (m_timer)
            m_timer->cancel();
        markReady();
    });
    m_timer = m_clock.schedule(m_timeout, [this] { onTimeout(); });
}

void VideoMetadataWatch::markReady()
{
    m_ready = true;
    if (m_context.onReady)
        m_context.onReady();
    auto size = [](std::optional<int> value) {
        return value ? QString::number(*value) : QStringLiteral("null");
    };
    media_kit_log::info(QStringLiteral("Video metadata ready: size=") + size(m_source.width()) +
                        QLatin1Char('x') + size(m_source.height()) +
                        QStringLiteral(", videoTrack=") + m_source.selectedVideoTrack() +
                        QStringLiteral(", videoParams=") + m_source.videoParams().toString());
}

json::Object VideoMetadataWatch::stallData() const
{
    auto size = [](std::optional<int> value) {
        return value ? QString::number(*value) : QStringLiteral("null");
    };
    QStringList videoTracks;
    QStringList audioTracks;
    for (const MpvTrack &track : m_source.tracks()) {
        if (track.type == QLatin1String("video"))
            videoTracks.append(track.toString());
        else if (track.type == QLatin1String("audio"))
            audioTracks.append(track.toString());
    }
    const std::optional<QString> url = m_context.mediaUrl ? m_context.mediaUrl() : std::nullopt;
    json::Object data;
    data["platform"] = "windows";
    data["media_url"] = json::fromQString(url ? redactMediaUrlForDiagnostics(*url) : QString());
    data["hardware_acceleration"] = m_context.hardwareAcceleration;
    data["size"] =
        json::fromQString(size(m_source.width()) + QLatin1Char('x') + size(m_source.height()));
    data["video_track"] = json::fromQString(m_source.selectedVideoTrack());
    data["audio_track"] = json::fromQString(m_source.selectedAudioTrack());
    data["available_video_tracks"] = json::fromQString(
        QLatin1Char('[') + videoTracks.join(QStringLiteral(", ")) + QLatin1Char(']'));
    data["available_audio_tracks"] = json::fromQString(
        QLatin1Char('[') + audioTracks.join(QStringLiteral(", ")) + QLatin1Char(']'));
    data["video_params"] = json::fromQString(m_source.videoParams().toString());
    data["duration_ms"] = std::int64_t(
        std::chrono::duration_cast<std::chrono::milliseconds>(m_source.duration()).count());
    data["playing"] = m_source.playing();
    return data;
}

void VideoMetadataWatch::onTimeout()
{
    if (m_ready)
        return;
    if (m_context.videoOutputPaused && m_context.videoOutputPaused())
        return;
    if (!hasConcreteVideoTrack(m_source.tracks())) {
        m_ready = true;
        m_subscription.cancel();
        return;
    }
    m_subscription.cancel();
    const json::Object data = stallData();
    media_kit_log::warning(QStringLiteral("Video metadata stall after ") +
                           QString::number(m_timeout.count() / 1000) + QStringLiteral("s: ") +
                           json::toQString(boost::json::serialize(data)));
    CrashScope scope;
    scope.tags.insert(QStringLiteral("media.stall"), QStringLiteral("video_metadata_timeout"));
    scope.contexts["media_player_stall"] = data;
    m_reporter.reportMessage(QStringLiteral("Media video metadata stall"), CrashLevel::warning,
                             std::move(scope));
}

} // namespace velmo
