#pragma once

// The one channel-flags fetch of the configuration holder. Callers that ask while a fetch runs
// share it, and the server gets 5 s on the client's clock: a later answer counts as a failure
// and is dropped. The fetch catches its own errors and writes one line per failed fetch.

#include "core/async/request_merger.h"
#include "shared/repository/version_repository.h"

#include <QLoggingCategory>

#include <chrono>
#include <optional>
#include <variant>

#include <qcoro/qcorotask.h>

namespace velmo {

class ChannelFlagsFetch
{
public:
    static constexpr std::chrono::milliseconds kTimeLimit{5000};

    // Failure lines go to `log`, the logger of the holder that owns the fetch.
    ChannelFlagsFetch(VersionRepository repository, const QLoggingCategory &log)
        : m_repository(std::move(repository))
        , m_log(log)
    {}

    // The flags, or nothing when the request failed. An error, or no answer within the limit,
    // also gives nothing, after the line "拉取渠道功能开关失败: " followed by the error.
    QCoro::Task<std::optional<ChannelFlags>> fetch();
    bool isInFlight() const { return m_fetches.isInFlight(std::monostate()); }

private:
    VersionRepository m_repository;
    const QLoggingCategory &m_log;
    RequestMerger<std::monostate, std::optional<ChannelFlags>> m_fetches;
};

} // namespace velmo
