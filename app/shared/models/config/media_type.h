#pragma once

// The kind of a media file, told by its file extension against the media file-type
// configuration.

#include "shared/models/config/media_file_type_config.h"

#include <QString>

namespace velmo {

enum class MediaType { audio, video, image, unknown, youtube };

// "audio", "video", "image", "unknown", "youtube".
QString mediaTypeName(MediaType type);

// Converter::detectMediaType: video, audio or image when the extension of the path or address is
// in that list of `config`, else unknown.
MediaType detectMediaType(const QString &pathOrUrl, const MediaFileTypeConfig &config);

} // namespace velmo
