#pragma once

// What one ffmpeg run or probe gives back, and what it reports while it runs.

#include <QString>

#include <functional>
#include <optional>

namespace velmo {

// The runner itself gives only success and failed; cancelled is for callers that stop a run.
enum class FfmpegExecutionStatus { success, failed, cancelled };

struct FfmpegExecutionResult
{
    FfmpegExecutionStatus status = FfmpegExecutionStatus::failed;
    // The kept tail of ffmpeg's log (standard error), lines joined by "\n"; none when the program
    // could not be started.
    std::optional<QString> output;
    // Set only for failed runs.
    std::optional<QString> failureMessage;
};

// One line of ffmpeg's standard error, as it arrives.
struct FfmpegLogLine
{
    QString message;
};

// One progress report: the media position reached, in whole milliseconds.
struct FfmpegStatistics
{
    qint64 time = 0;
};

struct FfmpegMediaInformation
{
    // The duration in seconds as decimal text ("63.0", "125.5"); none without a positive one.
    std::optional<QString> duration;
    // None when the listing names no stream.
    std::optional<bool> hasVideoStream;
};

struct FfmpegExecuteOptions
{
    std::function<void(const FfmpegLogLine &)> onLog;
    std::function<void(const FfmpegStatistics &)> onStatistics;
    bool reportFailureToSentry = true;
};

} // namespace velmo
