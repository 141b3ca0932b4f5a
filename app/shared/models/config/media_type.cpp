#include "shared/models/config/media_type.h"

#include <QRegularExpression>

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

MediaType detectMediaType(const QString &pathOrUrl, const MediaFileTypeConfig &config)
{
    static const QRegularExpression scheme(QStringLiteral("^[a-zA-Z][a-zA-Z0-9+.\\-]*://"));
    QString path = pathOrUrl.trimmed();
    if (scheme.match(path).hasMatch()) {
        const qsizetype end = path.indexOf(QRegularExpression(QStringLiteral("[?#]")));
        if (end >= 0)
            path.truncate(end);
    }
    const qsizetype slash =
        std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    const QString name = path.mid(slash + 1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return MediaType::unknown;
    const QString extension = MediaFileTypeConfig::normalizeExtension(name.mid(dot + 1));
    if (extension.isEmpty())
        return MediaType::unknown;
    if (config.videoExtensions.contains(extension))
        return MediaType::video;
    if (config.audioExtensions.contains(extension))
        return MediaType::audio;
    if (config.imageExtensions.contains(extension))
        return MediaType::image;
    return MediaType::unknown;
}

} // namespace velmo
