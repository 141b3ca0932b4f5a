#pragma once

// Keeps the media session's sentences loaded around the playback position. Moving forward, the
// next ten minutes are fetched shortly before the loaded range ends; near the loaded start the ten
// minutes before it; a jump asks for five minutes on both sides of the target. Each fetch cancels
// the one before it, and an answer for a closed or changed session is dropped.
//
// A fetch that failed (not one that was cancelled) is asked again by ensureForPosition at most
// every 5 s, so one network fault does not stop the window from growing during playback.

#include "core/api_client/cancel_token.h"
#include "core/async/lifetime_guard.h"
#include "core/time/clock.h"
#include "shared/models/transcript/subtitle.h"

#include <QList>
#include <QLoggingCategory>

#include <chrono>
#include <exception>
#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace velmo {

Q_DECLARE_LOGGING_CATEGORY(lcRuvuzizUviruvCubit)

enum class SentenceWindowLoadResult { loaded, cancelled, failed };

// Whether a failure is a cancelled request: the client's cancel error, or a text carrying the
// cancel markers of the HTTP client.
bool isCancelledRequest(const std::exception_ptr &error);

class SentenceWindowLoader
{
public:
    using FetchWindow = std::function<QCoro::Task<QList<Sentence>>(
        qint64 transcriptId, qint64 startMs, qint64 endMs, CancelToken cancelToken)>;
    // The merged list, or none when the session can no longer take the sentences.
    using MergeFetched = std::function<std::optional<QList<Sentence>>(const QList<Sentence> &)>;
    using IsClosed = std::function<bool()>;
    using IsCurrent = std::function<bool()>;

    static constexpr double windowHalfMs = 300000;
    static constexpr double stepMs = 600000;
    static constexpr double marginMs = 30000;
    static constexpr std::chrono::milliseconds failedRetryDelay{5000};

    SentenceWindowLoader(FetchWindow fetchWindow, MergeFetched mergeFetched, IsClosed isClosed,
                         Clock &clock);
    SentenceWindowLoader(const SentenceWindowLoader &) = delete;
    SentenceWindowLoader &operator=(const SentenceWindowLoader &) = delete;

    QCoro::Task<void> ensureForPosition(std::chrono::microseconds position, qint64 transcriptId);
    QCoro::Task<SentenceWindowLoadResult>
    loadTargetWindow(std::chrono::microseconds position, IsCurrent isCurrent, qint64 transcriptId);
    // Cancels the fetch in flight and forgets every range.
    void reset();

    std::optional<double> loadedStartMs() const { return m_loadedStartMs; }
    std::optional<double> loadedEndMs() const { return m_loadedEndMs; }
    bool isLoading() const { return m_isLoading; }
    bool reachedStart() const { return m_reachedStart; }

private:
    QCoro::Task<SentenceWindowLoadResult> loadWindow(qint64 transcriptId, double startMs,
                                                     double endMs, bool replaceWindow,
                                                     IsCurrent isCurrent);
    SentenceWindowLoadResult finish(const CancelToken &token, SentenceWindowLoadResult result);

    FetchWindow m_fetchWindow;
    MergeFetched m_mergeFetched;
    IsClosed m_isClosed;
    Clock &m_clock;
    std::optional<CancelToken> m_cancelToken;
    std::optional<double> m_loadedStartMs;
    std::optional<double> m_loadedEndMs;
    std::optional<double> m_requestedStartMs;
    std::optional<double> m_requestedEndMs;
    // When the recorded range last failed; it may be asked again 5 s later.
    std::optional<std::chrono::nanoseconds> m_requestedFailedAt;
    bool m_isLoading = false;
    bool m_reachedStart = false;
    LifetimeGuard m_lifetime{"The sentence window loader"};
};

} // namespace velmo
