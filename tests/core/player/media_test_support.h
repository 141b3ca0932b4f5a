#pragma once

// The media files the fixture step makes (make_media.cmake), served from disk or over the
// loopback server with byte ranges, and a test for a frame with a picture in it.

#include "support/loopback_http_server.h"

#include <QFile>
#include <QImage>
#include <QString>

namespace velmo::testing {

inline QString mediaPath(const char *name)
{
    return QStringLiteral(VELMO_PLAYER_MEDIA_DIR "/") + QString::fromUtf8(name);
}

// The answer for a request of /media/<name> (`path`): the file, or the part a
// "Range: bytes=a-[b]" asks for with 206 and its Content-Range; a missing file is a 404.
inline ServerResponse mediaFileAnswer(const RecordedRequest &request, const QByteArray &path)
{
    QFile file(QString(QStringLiteral(VELMO_PLAYER_MEDIA_DIR "/") +
                       QString::fromUtf8(path.mid(QByteArrayLiteral("/media/").size()))));
    if (!path.startsWith("/media/") || !file.open(QIODevice::ReadOnly))
        return ServerResponse::text(404, "Not Found");
    const QByteArray data = file.readAll();
    const QByteArray range = request.header("Range").value_or(QByteArray());
    if (!range.startsWith("bytes="))
        return ServerResponse::text(200, data, "video/mp4").withHeader("Accept-Ranges", "bytes");
    const QList<QByteArray> bounds = range.mid(6).split('-');
    const qint64 first = bounds.value(0).toLongLong();
    qint64 last = bounds.value(1).isEmpty() ? data.size() - 1 : bounds.value(1).toLongLong();
    last = qMin(last, qint64(data.size()) - 1);
    if (first > last)
        return ServerResponse::text(416, QByteArray());
    return ServerResponse::text(206, data.mid(first, last - first + 1), "video/mp4")
        .withHeader("Accept-Ranges", "bytes")
        .withHeader("Content-Range", "bytes " + QByteArray::number(first) + '-' +
                                         QByteArray::number(last) + '/' +
                                         QByteArray::number(data.size()));
}

// GET /media/<name> answers with mediaFileAnswer.
inline void serveMediaFiles(LoopbackHttpServer &server)
{
    server.setFallback(
        [](const RecordedRequest &request) { return mediaFileAnswer(request, request.path()); });
}

// Some pixel is clearly not black.
inline bool hasBrightPixels(const QImage &image)
{
    if (image.isNull())
        return false;
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < rgb.height(); y += 4) {
        for (int x = 0; x < rgb.width(); x += 4) {
            const QRgb pixel = rgb.pixel(x, y);
            if (qRed(pixel) + qGreen(pixel) + qBlue(pixel) > 150)
                return true;
        }
    }
    return false;
}

} // namespace velmo::testing
