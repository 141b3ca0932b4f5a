#include "shared/repository/channel_flags_fetch.h"

#include "core/api_client/api_exceptions.h"
#include "core/async/time_limit.h"
#include "core/utils/record_text.h"

#include <stdexcept>

namespace velmo {

namespace {

class TimeLimitPassed : public std::runtime_error
{
public:
    explicit TimeLimitPassed(std::chrono::milliseconds limit)
        : std::runtime_error(text(limit).toStdString())
    {}

private:
    static QString text(std::chrono::milliseconds limit)
    {
        QString out = QStringLiteral("no answer within ");
        appendDebug(out, limit);
        return out;
    }
};

// Takes the repository by value: the work may outlive the fetch that started it.
QCoro::Task<std::optional<ChannelFlags>> fetchWithinLimit(VersionRepository repository,
                                                          const QLoggingCategory &log)
{
    try {
        std::optional<std::optional<ChannelFlags>> answer =
            co_await withTimeLimit(repository.client().clock(), ChannelFlagsFetch::kTimeLimit,
                                   repository.getChannelFlags());
        if (!answer)
            throw TimeLimitPassed(ChannelFlagsFetch::kTimeLimit);
        co_return std::move(*answer);
    } catch (const std::exception &error) {
        qCWarning(log).noquote() << QStringLiteral("拉取渠道功能开关失败: ") + exceptionText(error);
    }
    co_return std::nullopt;
}

} // namespace

QCoro::Task<std::optional<ChannelFlags>> ChannelFlagsFetch::fetch()
{
    return m_fetches.run(std::monostate(), [repository = m_repository, &log = m_log] {
        return fetchWithinLimit(repository, log);
    });
}

} // namespace velmo
