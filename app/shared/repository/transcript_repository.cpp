#include "shared/repository/transcript_repository.h"

#include "shared/repository/repository_log.h"

namespace velmo {

QCoro::Task<std::optional<RecentTranscriptionLanguages>>
TranscriptRepository::getRecentLanguages() const
{
    const QString path = this->path(u"/recent-languages");
    const QString requestLine = QStringLiteral("GET ") + path;
    try {
        const auto result = co_await client().get<RecentTranscriptionLanguages>(
            path, parse::record<RecentTranscriptionLanguages>());
        if (const ApiFailure *failure = result.failureValue()) {
            logRequestFailure(lcTranscriptRepository(), requestLine, *failure);
            co_return std::nullopt;
        }
        co_return result.data();
    } catch (const std::exception &error) {
        logRequestError(lcTranscriptRepository(), requestLine, error);
    }
    co_return std::nullopt;
}

} // namespace velmo
