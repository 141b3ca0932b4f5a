#include "core/services/ffmpeg_backend_shared.h"

#include "core/json/json.h"

#include <QRegularExpression>

#include <cmath>

namespace velmo {

QString ffmpegExitCodeHex(qint64 exitCode)
{
    return QStringLiteral("0x") + QString::number(quint32(exitCode), 16);
}

QString ffmpegExitHint(std::optional<qint64> exitCode)
{
    if (!exitCode)
        return QStringLiteral("launch_failed");
    const quint32 code = quint32(*exitCode);
    switch (code) {
    case 0:
        return QStringLiteral("ok");
    case 0xC0000005u:
        return QStringLiteral("ACCESS_VIOLATION (native 崩溃)");
    case 0xC000001Du:
        return QStringLiteral("ILLEGAL_INSTRUCTION");
    case 0xC0000135u:
        return QStringLiteral("DLL_NOT_FOUND (缺依赖 DLL)");
    case 0xC0000374u:
        return QStringLiteral("HEAP_CORRUPTION");
    case 0xC0000409u:
        return QStringLiteral("STACK_BUFFER_OVERRUN (fast-fail)");
    case 0xC06D007Eu:
        return QStringLiteral("MODULE_NOT_FOUND (缺依赖 DLL)");
    default:
        return QStringLiteral("exit ") + ffmpegExitCodeHex(*exitCode);
    }
}

std::optional<qint64> parseFfmpegProgressTime(const QString &value)
{
    if (value.isEmpty() || value == QLatin1String("N/A"))
        return std::nullopt;
    const QStringList parts = value.split(QLatin1Char(':'));
    if (parts.size() != 3)
        return std::nullopt;
    bool hoursOk = false;
    bool minutesOk = false;
    bool secondsOk = false;
    const qint64 hours = parts[0].toLongLong(&hoursOk);
    const qint64 minutes = parts[1].toLongLong(&minutesOk);
    const double seconds = parts[2].toDouble(&secondsOk);
    if (!hoursOk || !minutesOk || !secondsOk || !std::isfinite(seconds))
        return std::nullopt;
    return hours * 3'600'000 + minutes * 60'000 + qint64(std::llround(seconds * 1000.0));
}

std::optional<bool> parseFfmpegVideoStreamPresence(const QString &text)
{
    static const QRegularExpression stream(
        QStringLiteral(
            R"(^\s*Stream #\d+:\d+[^\r\n]*?:\s*(Video|Audio|Subtitle|Data|Attachment):)"),
        QRegularExpression::MultilineOption);
    bool any = false;
    for (const QRegularExpressionMatch &match : stream.globalMatch(text)) {
        any = true;
        if (match.captured(1) == QLatin1String("Video"))
            return true;
    }
    if (!any)
        return std::nullopt;
    return false;
}

std::optional<QString> parseFfmpegDuration(const QString &text)
{
    static const QRegularExpression duration(
        QStringLiteral(R"(Duration:\s*(\d+):(\d{2}):(\d{2}(?:\.\d+)?))"));
    const QRegularExpressionMatch match = duration.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    bool ok = false;
    double hours = match.captured(1).toLongLong(&ok);
    if (!ok)
        hours = 0;
    double minutes = match.captured(2).toLongLong(&ok);
    if (!ok)
        minutes = 0;
    double seconds = match.captured(3).toDouble(&ok);
    if (!ok)
        seconds = 0;
    const double total = hours * 3600 + minutes * 60 + seconds;
    if (!(total > 0))
        return std::nullopt;
    return QString::fromUtf8(json::toText(json::Value(total)));
}

void FfmpegLogTail::append(const QString &line)
{
    m_lines.push_back(line);
    m_size += line.size() + 1;
    while (m_size > m_limit && m_lines.size() >= 2) {
        m_size -= m_lines.front().size() + 1;
        m_lines.pop_front();
    }
}

QString FfmpegLogTail::text() const
{
    QString result;
    result.reserve(m_size);
    bool first = true;
    for (const QString &line : m_lines) {
        if (!first)
            result += QLatin1Char('\n');
        result += line;
        first = false;
    }
    return result;
}

QStringList Utf8LineSplitter::feed(const QByteArray &chunk)
{
    m_pending += m_decoder.decode(chunk);
    return takeLines();
}

std::optional<QString> Utf8LineSplitter::finish()
{
    if (m_pending.isEmpty())
        return std::nullopt;
    QString last = m_pending;
    m_pending.clear();
    if (last.endsWith(QLatin1Char('\r')))
        last.chop(1);
    return last;
}

QStringList Utf8LineSplitter::takeLines()
{
    QStringList lines;
    qsizetype start = 0;
    for (;;) {
        const qsizetype end = m_pending.indexOf(QLatin1Char('\n'), start);
        if (end < 0)
            break;
        qsizetype length = end - start;
        if (length > 0 && m_pending.at(end - 1) == QLatin1Char('\r'))
            --length;
        lines.append(m_pending.mid(start, length));
        start = end + 1;
    }
    m_pending.remove(0, start);
    return lines;
}

} // namespace velmo
