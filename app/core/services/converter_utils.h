#pragma once

// What kind of media a file or link is, and the content type its upload carries, by its
// extension. The lists of extensions come from the media file-type configuration (the server's,
// cached by MediaFileTypeConfigService, or the built-in defaults); the content types are fixed.

#include "shared/models/config/media_file_type_config.h"
#include "shared/models/config/media_type.h"

#include <QString>

#include <optional>

namespace velmo {

class Converter
{
public:
    // The normalised extension (lower case, no leading dot) of a path or address, or none. An
    // address with a scheme counts by its path alone (no host, query or fragment); a Windows
    // drive path ("C:\..." or "C:/...") is a path. The last "." of the whole text counts.
    static std::optional<QString> extractFileExtension(const QString &pathOrUrl);
    // video, audio or image by the configuration's lists in that order, else unknown.
    static MediaType detectMediaType(const QString &pathOrUrl, const MediaFileTypeConfig &config);
    // The content type to upload the file with ("video/mp4", "audio/ogg", ...), or none.
    static std::optional<QString> mediaContentType(const QString &pathOrUrl);
};

} // namespace velmo
