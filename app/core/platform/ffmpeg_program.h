#pragma once

// Where the ffmpeg program is started from: the path in BRISKO_FFMPEG_PATH when it is set and not
// blank (used as it is), else the program beside the application's executable, else the program
// found along the search path. The bare name is never handed to the system, which on Windows
// would look in the working folder first.

#include <QString>

#include <optional>

namespace velmo::platform {

struct FfmpegProgram
{
    // The program to start, or the bare name when nothing was found.
    QString path;
    // Why nothing can be started ("not found on the search path"); none when `path` is usable.
    std::optional<QString> lookupFailure;
};

// The program's file name on this system: "ffmpeg.exe" on Windows, "ffmpeg" elsewhere.
QString ffmpegProgramName();
// Works the program out; `executableFolder` is the running executable's folder (empty: unknown).
FfmpegProgram locateFfmpegProgram(const QString &executableFolder);

} // namespace velmo::platform
