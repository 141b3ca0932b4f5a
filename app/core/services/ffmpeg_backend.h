#pragma once

// The one object that runs the ffmpeg program for FfmpegService. SubprocessFfmpegBackend is the
// implementation; both operations wait for the one-time initialisation first.

#include "core/services/ffmpeg_types.h"

#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <optional>

namespace velmo {

class FfmpegBackend
{
public:
    virtual ~FfmpegBackend() = default;

    // Finds the program and checks once that it starts; later calls wait for the same pass.
    virtual QCoro::Task<> initialize() = 0;
    // Runs one command (the arguments after the fixed prefix); never throws.
    virtual QCoro::Task<FfmpegExecutionResult> execute(QStringList arguments,
                                                       FfmpegExecuteOptions options) = 0;
    // Probes one file; none when the probe could not run.
    virtual QCoro::Task<std::optional<FfmpegMediaInformation>>
    getMediaInformation(QString path) = 0;
};

} // namespace velmo
