#include "features/player/services/sentence_window_loader.h"

#include "core/api_client/api_exceptions.h"

#include <algorithm>

namespace velmo {

Q_LOGGING_CATEGORY(lcRuvuzizUviruvCubit, "RuvuzizUviruvCubit")

namespace {

double positionMs(std::chrono::microseconds position)
{
    return static_cast<double>(position.count() / 1000);
}

void logFetchFailure(const QString &error)
{
    qCWarning(lcRuvuzizUviruvCubit).noquote()
        << QStringLiteral("Failed to fetch windowed sentences: ") + error;
}

} // namespace

bool isCancelledRequest(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const RequestCancelledError &) {
        return true;
    } catch (const std::exception &failure) {
        const QString text = exceptionText(failure);
        return text.contains(QStringLiteral("请求已取消")) ||
               text.contains(QStringLiteral("manually cancelled")) ||
               text.contains(QStringLiteral("RequestCancelledError"));
    } catch (...) {
        return false;
    }
}

SentenceWindowLoader::SentenceWindowLoader(FetchWindow fetchWindow, MergeFetched mergeFetched,
                                           IsClosed isClosed, Clock &clock)
    : m_fetchWindow(std::move(fetchWindow))
    , m_mergeFetched(std::move(mergeFetched))
    , m_isClosed(std::move(isClosed))
    , m_clock(clock)
{}

QCoro::Task<void> SentenceWindowLoader::ensureForPosition(std::chrono::microseconds position,
                                                          qint64 transcriptId)
{
    if (m_isLoading)
        co_return;
    const double at = positionMs(position);
    double start = 0;
    double end = 0;
    if (!m_loadedStartMs || !m_loadedEndMs) {
        start = std::max(0.0, at - windowHalfMs);
        end = at + windowHalfMs;
    } else if (at < *m_loadedStartMs + marginMs && !m_reachedStart) {
        start = std::max(0.0, *m_loadedStartMs - stepMs);
        end = *m_loadedStartMs;
        if (start == 0 && *m_loadedStartMs == 0) {
            m_reachedStart = true;
            co_return;
        }
    } else if (at > *m_loadedEndMs - marginMs) {
        start = *m_loadedEndMs;
        end = *m_loadedEndMs + stepMs;
    } else {
        co_return;
    }
    if (m_requestedStartMs == start && m_requestedEndMs == end) {
        const bool retryDue =
            m_requestedFailedAt && m_clock.monotonic() - *m_requestedFailedAt >= failedRetryDelay;
        if (!retryDue)
            co_return;
    }
    co_await loadWindow(transcriptId, start, end, false, {});
}

QCoro::Task<SentenceWindowLoadResult>
SentenceWindowLoader::loadTargetWindow(std::chrono::microseconds position, IsCurrent isCurrent,
                                       qint64 transcriptId)
{
    const double at = positionMs(position);
    co_return co_await loadWindow(transcriptId, std::max(0.0, at - windowHalfMs), at + windowHalfMs,
                                  true, std::move(isCurrent));
}

SentenceWindowLoadResult SentenceWindowLoader::finish(const CancelToken &token,
                                                      SentenceWindowLoadResult result)
{
    // A fetch that was replaced leaves the loading flag to its successor.
    if (m_cancelToken && *m_cancelToken == token)
        m_isLoading = false;
    return result;
}

void SentenceWindowLoader::reset()
{
    if (m_cancelToken)
        m_cancelToken->cancel();
    m_cancelToken.reset();
    m_loadedStartMs.reset();
    m_loadedEndMs.reset();
    m_requestedStartMs.reset();
    m_requestedEndMs.reset();
    m_requestedFailedAt.reset();
    m_isLoading = false;
    m_reachedStart = false;
}

QCoro::Task<SentenceWindowLoadResult> SentenceWindowLoader::loadWindow(qint64 transcriptId,
                                                                       double startMs, double endMs,
                                                                       bool replaceWindow,
                                                                       IsCurrent isCurrent)
{
    m_isLoading = true;
    if (m_cancelToken)
        m_cancelToken->cancel();
    const CancelToken token;
    m_cancelToken = token;
    m_requestedStartMs = startMs;
    m_requestedEndMs = endMs;
    m_requestedFailedAt.reset();
    const LifetimeToken alive = m_lifetime.token();

    QList<Sentence> fetched;
    std::exception_ptr failure;
    try {
        fetched = co_await m_fetchWindow(transcriptId, static_cast<qint64>(startMs),
                                         static_cast<qint64>(endMs), token);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!alive)
        co_return SentenceWindowLoadResult::cancelled;
    if (failure) {
        if (token.isCancelled() || isCancelledRequest(failure))
            co_return finish(token, SentenceWindowLoadResult::cancelled);
        QString text;
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception &error) {
            text = exceptionText(error);
        } catch (...) {
            text = QStringLiteral("unknown error");
        }
        logFetchFailure(text);
        if (m_cancelToken && *m_cancelToken == token)
            m_requestedFailedAt = m_clock.monotonic();
        co_return finish(token, SentenceWindowLoadResult::failed);
    }
    const bool superseded = !m_cancelToken || !(*m_cancelToken == token);
    if (m_isClosed() || (isCurrent && !isCurrent()) || token.isCancelled() || superseded)
        co_return finish(token, SentenceWindowLoadResult::cancelled);

    if (replaceWindow) {
        if (!m_mergeFetched(fetched))
            co_return finish(token, SentenceWindowLoadResult::cancelled);
        if (fetched.isEmpty()) {
            m_loadedStartMs.reset();
            m_loadedEndMs.reset();
        } else {
            m_loadedStartMs = fetched.first().beginTime;
            m_loadedEndMs = fetched.last().endTime;
        }
        m_reachedStart = false;
        co_return finish(token, SentenceWindowLoadResult::loaded);
    }
    if (fetched.isEmpty()) {
        if (m_loadedStartMs && endMs <= *m_loadedStartMs) {
            if (startMs <= 0)
                m_reachedStart = true;
            else
                m_loadedStartMs = startMs;
        } else if (m_loadedEndMs && startMs >= *m_loadedEndMs) {
            m_loadedEndMs = endMs;
        }
        co_return finish(token, SentenceWindowLoadResult::loaded);
    }
    if (!m_mergeFetched(fetched))
        co_return finish(token, SentenceWindowLoadResult::cancelled);
    if (!m_loadedStartMs || fetched.first().beginTime < *m_loadedStartMs)
        m_loadedStartMs = fetched.first().beginTime;
    if (!m_loadedEndMs || fetched.last().endTime > *m_loadedEndMs)
        m_loadedEndMs = fetched.last().endTime;
    co_return finish(token, SentenceWindowLoadResult::loaded);
}

} // namespace velmo
