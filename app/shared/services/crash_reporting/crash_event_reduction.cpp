#include "shared/services/crash_reporting/crash_event_reduction.h"

#include <QRegularExpression>

namespace velmo {

std::optional<QString> formattedMessageText(const CrashEvent &event)
{
    if (!event.message)
        return std::nullopt;
    return event.message->formatted;
}

CrashEvent crashEventIdentity(const CrashEvent &event)
{
    CrashEvent copy;
    copy.eventId = event.eventId;
    copy.timestamp = event.timestamp;
    copy.level = event.level;
    copy.platform = event.platform;
    copy.release = event.release;
    copy.dist = event.dist;
    copy.environment = event.environment;
    copy.sdk = event.sdk;
    return copy;
}

json::Object keptContexts(const json::Object &contexts,
                          std::initializer_list<std::string_view> names)
{
    json::Object kept;
    for (const std::string_view name : names) {
        if (const json::Value *context = contexts.if_contains(name))
            kept[name] = *context;
    }
    return kept;
}

std::optional<CrashUser> userIdOnly(const std::optional<CrashUser> &user)
{
    if (!user || !user->id)
        return std::nullopt;
    CrashUser kept;
    kept.id = user->id;
    return kept;
}

std::optional<QString> reducedCodePath(const std::optional<QString> &path)
{
    if (!path)
        return std::nullopt;
    QString text = *path;
    const qsizetype cut = text.indexOf(QRegularExpression(QStringLiteral("[?#]")));
    if (cut >= 0)
        text.truncate(cut);
    text.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // One letter before the colon is a drive, not a scheme.
    static const QRegularExpression kLibraryAddress(QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]+):"));
    const QRegularExpressionMatch scheme = kLibraryAddress.match(text);
    if (scheme.hasMatch() &&
        scheme.captured(1).compare(QLatin1String("file"), Qt::CaseInsensitive) != 0)
        return text;
    return text.mid(text.lastIndexOf(QLatin1Char('/')) + 1);
}

CrashStackFrame reducedFrame(const CrashStackFrame &frame)
{
    CrashStackFrame kept;
    kept.fileName = reducedCodePath(frame.fileName);
    kept.function = frame.function;
    kept.lineNo = frame.lineNo;
    kept.colNo = frame.colNo;
    kept.inApp = frame.inApp;
    kept.native = frame.native;
    kept.platform = frame.platform;
    kept.instructionAddr = frame.instructionAddr;
    return kept;
}

CrashStackTrace reducedStackTrace(const CrashStackTrace &trace, std::optional<StringMap> registers)
{
    CrashStackTrace kept;
    kept.frames.reserve(trace.frames.size());
    for (const CrashStackFrame &frame : trace.frames)
        kept.frames.append(reducedFrame(frame));
    kept.registers = std::move(registers);
    return kept;
}

std::optional<QList<CrashDebugImage>>
reducedDebugImages(const std::optional<QList<CrashDebugImage>> &images)
{
    if (!images)
        return std::nullopt;
    QList<CrashDebugImage> kept;
    kept.reserve(images->size());
    for (const CrashDebugImage &image : *images) {
        CrashDebugImage reduced;
        reduced.type = image.type;
        reduced.imageAddr = image.imageAddr;
        reduced.imageVmAddr = image.imageVmAddr;
        reduced.debugId = image.debugId;
        reduced.imageSize = image.imageSize;
        reduced.uuid = image.uuid;
        reduced.arch = image.arch;
        reduced.codeId = image.codeId;
        reduced.debugFile = reducedCodePath(image.debugFile);
        reduced.codeFile = reducedCodePath(image.codeFile);
        kept.append(reduced);
    }
    return kept;
}

} // namespace velmo
