#include "core/services/ffmpeg_service.h"

#include "core/scope/root_binding.h"

namespace velmo {

FfmpegBackend &FfmpegService::backend()
{
    return RootBinding<FfmpegBackend>::get("FfmpegService");
}

QCoro::Task<FfmpegExecutionResult> FfmpegService::execute(QStringList arguments,
                                                          FfmpegExecuteOptions options)
{
    FfmpegBackend &target = backend();
    co_return co_await target.execute(std::move(arguments), std::move(options));
}

QCoro::Task<std::optional<FfmpegMediaInformation>> FfmpegService::getMediaInformation(QString path)
{
    FfmpegBackend &target = backend();
    co_return co_await target.getMediaInformation(std::move(path));
}

} // namespace velmo
