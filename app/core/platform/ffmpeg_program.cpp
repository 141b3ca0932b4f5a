#include "core/platform/ffmpeg_program.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace velmo::platform {

QString ffmpegProgramName()
{
#ifdef Q_OS_WIN
    return QStringLiteral("ffmpeg.exe");
#else
    return QStringLiteral("ffmpeg");
#endif
}

FfmpegProgram locateFfmpegProgram(const QString &executableFolder)
{
    const QString configured = qEnvironmentVariable("BRISKO_FFMPEG_PATH").trimmed();
    if (!configured.isEmpty())
        return {configured, std::nullopt};

    const QString name = ffmpegProgramName();
    if (!executableFolder.isEmpty()) {
        const QString beside = QDir::toNativeSeparators(QDir(executableFolder).filePath(name));
        const QFileInfo info(beside);
        if (info.exists() && info.isFile())
            return {beside, std::nullopt};
    }

    // Only the search path: the working folder is never searched.
    const QString found = QStandardPaths::findExecutable(name);
    if (!found.isEmpty())
        return {QDir::toNativeSeparators(found), std::nullopt};
    return {name, QStringLiteral("not found on the search path")};
}

} // namespace velmo::platform
