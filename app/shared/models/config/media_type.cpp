#include "shared/models/config/media_type.h"

#include <QHash>
#include <QRegularExpression>
#include <QUrl>

namespace velmo {

QString mediaTypeName(MediaType type)
{
    switch (type) {
    case MediaType::audio:
        return QStringLiteral("audio");
    case MediaType::video:
        return QStringLiteral("video");
    case MediaType::image:
        return QStringLiteral("image");
    case MediaType::youtube:
        return QStringLiteral("youtube");
    case MediaType::unknown:
        break;
    }
    return QStringLiteral("unknown");
}

std::optional<QString> extractMediaFileExtension(const QString &pathOrUrl)
{
    if (pathOrUrl.trimmed().isEmpty())
        return std::nullopt;
    static const QRegularExpression windowsDrive(QStringLiteral(R"(^[a-zA-Z]:[\/])"));
    QString candidate = pathOrUrl;
    const QUrl url(pathOrUrl, QUrl::TolerantMode);
    if (url.isValid() && !url.scheme().isEmpty() && !windowsDrive.match(pathOrUrl).hasMatch())
        candidate = url.path();

    const QStringList pieces = candidate.split(QLatin1Char('.'));
    if (pieces.size() < 2)
        return std::nullopt;
    QString last = pieces.last();
    const qsizetype query = last.indexOf(QLatin1Char('?'));
    if (query >= 0)
        last.truncate(query);
    const qsizetype fragment = last.indexOf(QLatin1Char('#'));
    if (fragment >= 0)
        last.truncate(fragment);
    last = last.trimmed().toLower();
    if (last.startsWith(QLatin1Char('.')))
        last.remove(0, 1);
    if (last.isEmpty())
        return std::nullopt;
    return last;
}

MediaType detectMediaType(const QString &pathOrUrl, const MediaFileTypeConfig &config)
{
    const std::optional<QString> extension = extractMediaFileExtension(pathOrUrl);
    if (!extension)
        return MediaType::unknown;
    if (config.videoExtensions.contains(*extension))
        return MediaType::video;
    if (config.audioExtensions.contains(*extension))
        return MediaType::audio;
    if (config.imageExtensions.contains(*extension))
        return MediaType::image;
    return MediaType::unknown;
}

std::optional<QString> mediaContentType(const QString &pathOrUrl)
{
    static const QHash<QString, QString> types{
        {QStringLiteral("mp4"), QStringLiteral("video/mp4")},
        {QStringLiteral("m4v"), QStringLiteral("video/x-m4v")},
        {QStringLiteral("mov"), QStringLiteral("video/quicktime")},
        {QStringLiteral("avi"), QStringLiteral("video/x-msvideo")},
        {QStringLiteral("wmv"), QStringLiteral("video/x-ms-wmv")},
        {QStringLiteral("flv"), QStringLiteral("video/x-flv")},
        {QStringLiteral("webm"), QStringLiteral("video/webm")},
        {QStringLiteral("mkv"), QStringLiteral("video/x-matroska")},
        {QStringLiteral("mpeg"), QStringLiteral("video/mpeg")},
        {QStringLiteral("mpg"), QStringLiteral("video/mpeg")},
        {QStringLiteral("3gp"), QStringLiteral("video/3gpp")},
        {QStringLiteral("3g2"), QStringLiteral("video/3gpp2")},
        {QStringLiteral("ts"), QStringLiteral("video/mp2t")},
        {QStringLiteral("mxf"), QStringLiteral("application/mxf")},
        {QStringLiteral("mp3"), QStringLiteral("audio/mpeg")},
        {QStringLiteral("wav"), QStringLiteral("audio/wav")},
        {QStringLiteral("aac"), QStringLiteral("audio/aac")},
        {QStringLiteral("flac"), QStringLiteral("audio/flac")},
        {QStringLiteral("ogg"), QStringLiteral("audio/ogg")},
        {QStringLiteral("opus"), QStringLiteral("audio/ogg")},
        {QStringLiteral("m4a"), QStringLiteral("audio/mp4")},
        {QStringLiteral("wma"), QStringLiteral("audio/x-ms-wma")},
        {QStringLiteral("aiff"), QStringLiteral("audio/aiff")},
        {QStringLiteral("alac"), QStringLiteral("audio/alac")},
    };
    const std::optional<QString> extension = extractMediaFileExtension(pathOrUrl);
    if (!extension)
        return std::nullopt;
    const auto found = types.constFind(*extension);
    if (found == types.constEnd())
        return std::nullopt;
    return *found;
}

} // namespace velmo
