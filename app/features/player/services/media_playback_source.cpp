#include "features/player/services/media_playback_source.h"

#include "core/utils/record_hash.h"
#include "core/utils/record_text.h"

#include <QList>
#include <QStringList>

#include <algorithm>

namespace velmo {

QString mediaPlaybackSourceKindName(MediaPlaybackSourceKind kind)
{
    switch (kind) {
    case MediaPlaybackSourceKind::remoteAudio:
        return QStringLiteral("remoteAudio");
    case MediaPlaybackSourceKind::localFile:
        return QStringLiteral("localFile");
    case MediaPlaybackSourceKind::volatileLinkVideo:
        return QStringLiteral("volatileLinkVideo");
    case MediaPlaybackSourceKind::cloudVideo:
        return QStringLiteral("cloudVideo");
    }
    return {};
}

QString MediaPlaybackSource::toString() const
{
    return RecordText("MediaPlaybackSource")
        .field("url", url)
        .field("isVideo", isVideo)
        .field("kind", mediaPlaybackSourceKindName(kind))
        .field("headers", headers)
        .take();
}

VELMO_RECORD_HASH(MediaPlaybackSource)

QString mediaPlaybackSourceIdentity(const QString &url, const std::optional<StringMap> &headers)
{
    struct Line
    {
        QString lowerKey;
        QString exactKey;
        QString text;
    };
    QList<Line> lines;
    if (headers) {
        for (const auto &[key, value] : *headers) {
            const QString trimmedKey = key.trimmed();
            const QString lowerKey = trimmedKey.toLower();
            lines.append({lowerKey, key, lowerKey + QLatin1Char(':') + value.trimmed()});
        }
    }
    std::stable_sort(lines.begin(), lines.end(), [](const Line &a, const Line &b) {
        if (a.lowerKey != b.lowerKey)
            return a.lowerKey < b.lowerKey;
        return a.exactKey < b.exactKey;
    });
    QStringList texts;
    texts.reserve(lines.size());
    for (const Line &line : lines)
        texts.append(line.text);
    return url.trimmed() + QLatin1Char('\n') + texts.join(QLatin1Char('\n'));
}

std::optional<QString> playbackContainerExtension(const QString &url)
{
    QString text = url;
    if (const qsizetype query = text.indexOf(QLatin1Char('?')); query >= 0)
        text.truncate(query);
    if (const qsizetype fragment = text.indexOf(QLatin1Char('#')); fragment >= 0)
        text.truncate(fragment);
    text = text.trimmed().toLower();
    const qsizetype slash =
        std::max(text.lastIndexOf(QLatin1Char('/')), text.lastIndexOf(QLatin1Char('\\')));
    const QString segment = text.mid(slash + 1);
    const qsizetype dot = segment.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0 || dot == segment.size() - 1)
        return std::nullopt;
    return segment.mid(dot + 1);
}

} // namespace velmo
