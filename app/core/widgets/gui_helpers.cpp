#include "core/widgets/gui_helpers.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <stdexcept>

namespace velmo {

std::optional<QString> readClipboardTextIfAvailable(bool userInitiated)
{
    Q_UNUSED(userInitiated);
    try {
        QClipboard *clipboard = QGuiApplication::clipboard();
        if (!clipboard)
            return std::nullopt;
        const QMimeData *data = clipboard->mimeData(QClipboard::Clipboard);
        if (!data || !data->hasText())
            return std::nullopt;
        return data->text();
    } catch (...) {
        return std::nullopt;
    }
}

std::optional<QByteArray> encodePngAndDispose(QImage image)
{
    if (image.isNull())
        return std::nullopt;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    const bool written = image.save(&buffer, "PNG");
    image = QImage();
    if (!written)
        throw std::runtime_error("the image could not be encoded as PNG");
    return bytes;
}

} // namespace velmo
