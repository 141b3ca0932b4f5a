#pragma once

// The one way the application runs ffmpeg: a static entry over the backend that the application
// root binds (RootBinding<FfmpegBackend>). Used before the root exists it fails with
// RootNotReadyError.
//
//     const FfmpegExecutionResult result = co_await FfmpegService::execute(
//         {"-i", input, "-c:a", "libopus", output}, {.onStatistics = onProgress});

#include "core/services/ffmpeg_backend.h"

namespace velmo {

class FfmpegService
{
public:
    // Runs one command (arguments after the fixed prefix); every failure comes back as a failed
    // result.
    static QCoro::Task<FfmpegExecutionResult> execute(QStringList arguments,
                                                      FfmpegExecuteOptions options = {});
    // Probes one file; none when the probe could not run.
    static QCoro::Task<std::optional<FfmpegMediaInformation>> getMediaInformation(QString path);

    static FfmpegBackend &backend();
};

} // namespace velmo
