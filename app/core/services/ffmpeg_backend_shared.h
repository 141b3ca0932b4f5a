#pragma once

// The pure rules of the ffmpeg runner: exit hints, progress times, probe parsing, the bounded log
// tail and the UTF-8 line splitting of the child's two streams.

#include <QByteArray>
#include <QString>
#include <QStringDecoder>
#include <QStringList>

#include <deque>
#include <optional>

namespace velmo {

// The readable hint of an exit code (none: the program did not start), the code taken as an
// unsigned 32-bit value: "ok", the Windows crash status names, else "exit 0x" and its hexadecimal.
QString ffmpegExitHint(std::optional<qint64> exitCode);
// "0x" and the lower-case hexadecimal of the low 32 bits, no padding.
QString ffmpegExitCodeHex(qint64 exitCode);
// The value of a progress line's "out_time=" in milliseconds; none for empty, "N/A" or a value
// that is not hours:minutes:seconds.
std::optional<qint64> parseFfmpegProgressTime(const QString &value);
// Whether an ffmpeg stream listing holds a video stream; none when it lists no stream.
std::optional<bool> parseFfmpegVideoStreamPresence(const QString &text);
// The duration of a probe's "Duration:" line as shortest decimal text with a fractional part;
// none without a line or a positive duration.
std::optional<QString> parseFfmpegDuration(const QString &text);

// The newest lines of a log whose counted size (length + 1 each) fits the bound; the newest line
// is always kept.
class FfmpegLogTail
{
public:
    static constexpr qsizetype defaultLimit = 65536;

    explicit FfmpegLogTail(qsizetype limit = defaultLimit)
        : m_limit(limit)
    {}
    void append(const QString &line);
    QString text() const;
    qsizetype lineCount() const { return qsizetype(m_lines.size()); }

private:
    qsizetype m_limit;
    qsizetype m_size = 0;
    std::deque<QString> m_lines;
};

// Splits a byte stream into text lines as it arrives: UTF-8 with malformed bytes replaced, a
// character or a line split across reads joined again; "\r\n" ends a line like "\n".
class Utf8LineSplitter
{
public:
    // The lines that the chunk completes.
    QStringList feed(const QByteArray &chunk);
    // The last line when the stream ended without a line break.
    std::optional<QString> finish();

private:
    QStringList takeLines();

    QStringDecoder m_decoder{QStringDecoder::Utf8};
    QString m_pending;
};

} // namespace velmo
