#pragma once

// The kind of a media file, told by its file extension against the media file-type
// configuration.

#include "shared/models/config/media_file_type_config.h"

#include <QString>

#include <optional>

namespace velmo {

enum class MediaType { audio, video, image, unknown, youtube };

// "audio", "video", "image", "unknown", "youtube".
QString mediaTypeName(MediaType type);

// The normalised extension (lower case, no leading dot) of a path or address, or none. An
// address with a scheme counts by its path alone (no host, query or fragment); a Windows drive
// path ("C:\..." or "C:/...") is a path. The last "." of the whole text counts.
std::optional<QString> extractMediaFileExtension(const QString &pathOrUrl);
// Video, audio or image when the extension of the path or address is in that list of `config`
// (in that order), else unknown.
MediaType detectMediaType(const QString &pathOrUrl, const MediaFileTypeConfig &config);
// The content type to upload the file with ("video/mp4", "audio/ogg", ...), or none.
std::optional<QString> mediaContentType(const QString &pathOrUrl);

} // namespace velmo
