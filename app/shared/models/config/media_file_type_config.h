#pragma once

// The file extensions that may be imported, by kind, as the server configures them: lower case,
// without dot, each once. Only read; reading never fails, wrong values give empty lists.

#include "core/json/json.h"

#include <QString>
#include <QStringList>

namespace velmo {

struct MediaFileTypeConfig
{
    QStringList videoExtensions;
    QStringList audioExtensions;
    QStringList bookExtensions = defaultBookExtensions();
    // Offered together with the video files.
    QStringList imageExtensions = defaultImageExtensions();
    // Documents for text import.
    QStringList textImportExtensions = defaultTextImportExtensions();

    static QStringList defaultBookExtensions();
    static QStringList defaultImageExtensions();
    static QStringList defaultTextImportExtensions();

    // The configuration to use when the server's answer is missing or cannot be read.
    static MediaFileTypeConfig builtIn();

    // Every list through the extension parsing; the book, image and text-import defaults apply
    // only when their key is missing or null. Any other value than an object gives the
    // configuration read from an empty object.
    static MediaFileTypeConfig fromJson(const json::Value &value);

    // Trimmed, lower case, one leading dot removed: " .MP4 " gives "mp4", "..mp4" gives ".mp4".
    static QString normalizeExtension(const QString &extension);

    // Video, then audio, then book extensions, each once, in order of first occurrence.
    QStringList allowedExtensions() const;
};

} // namespace velmo
