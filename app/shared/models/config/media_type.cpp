#include "shared/models/config/media_type.h"

#include "core/services/converter_utils.h"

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
    return Converter::detectMediaType(pathOrUrl, config);
}

} // namespace velmo
