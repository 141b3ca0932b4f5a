#pragma once

// Small helpers over Qt GUI without a widget of their own: reading the clipboard's text and
// encoding an image as PNG.

#include <QByteArray>
#include <QImage>
#include <QString>

#include <optional>

namespace velmo {

// The clipboard's plain text; none when the clipboard holds no text or cannot be read. Never
// throws. `userInitiated` says the user asked for the paste (a platform that asks before a
// programmatic read would not ask then); the desktop reads the same either way.
std::optional<QString> readClipboardTextIfAvailable(bool userInitiated = false);

// The PNG bytes of `image`, or none for a null image. The image is released on every path (it is
// taken by value and emptied before returning); an image that cannot be encoded throws
// std::runtime_error.
std::optional<QByteArray> encodePngAndDispose(QImage image);

} // namespace velmo
