#pragma once

// Where a short-video link is turned into media and how long that may take: the device attempt
// gets 10 s, the whole import 30 s, and the server attempt what is left. Each attempt runs in a
// phase with its own cancel token, cancelled when the phase's time is up ("import deadline") and
// always when the phase ends ("import phase finished"), so no request of a finished attempt
// outlives it. Also the HTTP client of one device attempt and the texts of a failed import.

#include "core/api_client/api_exceptions.h"
#include "core/api_client/cancel_token.h"
#include "core/api_client/web_http_client.h"
#include "core/async/async_event.h"
#include "core/time/clock.h"

#include <QString>
#include <QTimer>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace velmo {

// The time budget of an attempt or of the whole import ran out.
class ShortVideoTimeoutException : public PlainException
{
public:
    ShortVideoTimeoutException()
        : PlainException(message())
    {}
    static QString message() { return QStringLiteral("视频解析超时，请重试"); }
};

class ShortVideoImportRunner
{
public:
    template<typename T>
    using DeviceAttempt = std::function<QCoro::Task<T>(CancelToken)>;
    using StopTest = std::function<bool(std::exception_ptr)>;
    template<typename T>
    using ServerAttempt = std::function<QCoro::Task<T>(CancelToken, std::chrono::microseconds)>;

    static constexpr std::chrono::milliseconds kDeviceBudget{10'000};
    static constexpr std::chrono::milliseconds kTotalBudget{30'000};

    static QString pausedMessage() { return QStringLiteral("该平台链接导入已暂停"); }
    static QString deadlineReason() { return QStringLiteral("import deadline"); }
    static QString phaseFinishedReason() { return QStringLiteral("import phase finished"); }

    explicit ShortVideoImportRunner(Clock &clock,
                                    std::chrono::milliseconds deviceBudget = kDeviceBudget,
                                    std::chrono::milliseconds totalBudget = kTotalBudget)
        : m_clock(&clock)
        , m_deviceBudget(deviceBudget)
        , m_totalBudget(totalBudget)
    {}

    std::chrono::milliseconds deviceBudget() const { return m_deviceBudget; }
    std::chrono::milliseconds totalBudget() const { return m_totalBudget; }

    // "disabled" fails at once; "server-first" runs the server attempt alone with the whole
    // budget; any other mode runs the device attempt first and, when it fails and the stop test
    // answers false, the server attempt with the time left.
    template<typename T>
    QCoro::Task<T> run(DeviceAttempt<T> device, StopTest stop, QString mode,
                       ServerAttempt<T> server) const
    {
        if (mode == QStringLiteral("disabled"))
            throw PlainException(pausedMessage());
        const CancelToken runToken;
        const Stopwatch stopwatch = startedStopwatch();
        if (mode != QStringLiteral("server-first")) {
            std::exception_ptr deviceError;
            try {
                co_return co_await phase<T>(device, m_deviceBudget, runToken);
            } catch (...) {
                deviceError = std::current_exception();
            }
            if (stop && stop(deviceError))
                std::rethrow_exception(deviceError);
        }
        const auto left = std::chrono::duration_cast<std::chrono::microseconds>(
            m_totalBudget - stopwatch.elapsed());
        if (left.count() <= 0)
            throw ShortVideoTimeoutException();
        co_return co_await phase<T>(withTimeLeft<T>(std::move(server), left),
                                    std::chrono::ceil<std::chrono::milliseconds>(left), runToken);
    }

    // The device attempt alone, under the caller's token, within the total budget.
    template<typename T>
    QCoro::Task<T> runDeviceOnly(CancelToken token, DeviceAttempt<T> device) const
    {
        co_return co_await phase<T>(device, m_totalBudget, token);
    }

private:
    template<typename T>
    struct PhaseState
    {
        std::optional<T> value;
        std::exception_ptr error;
        bool done = false;
        // The phase's token was cancelled before the operation answered.
        bool cut = false;
        AsyncEvent changed;
    };

    template<typename T>
    static QCoro::Task<void> settle(QCoro::Task<T> task, std::shared_ptr<PhaseState<T>> state)
    {
        try {
            state->value.emplace(co_await std::move(task));
        } catch (...) {
            state->error = std::current_exception();
        }
        state->done = true;
        state->changed.notifyAll();
    }

    // The callbacks a phase hands out, made outside the coroutines (a lambda held in a
    // coroutine's frame trips GCC's linkage warning).
    static std::function<void()> forwardCancel(CancelToken from, CancelToken to)
    {
        return [from, to] { to.cancel(from.reason()); };
    }
    static std::function<void()> cancelWith(CancelToken token, QString reason)
    {
        return [token, reason] { token.cancel(reason); };
    }
    template<typename T>
    static std::function<void()> wakeUp(const std::shared_ptr<PhaseState<T>> &state)
    {
        // The phase goes on from the event loop, not from inside the timer or the token's
        // callbacks that cancelled it: those go with the phase.
        std::weak_ptr<PhaseState<T>> weak = state;
        return [weak] {
            if (const auto alive = weak.lock(); alive && !alive->done)
                alive->cut = true;
            QTimer::singleShot(0, [weak] {
                if (const auto alive = weak.lock())
                    alive->changed.notifyAll();
            });
        };
    }
    template<typename T>
    static DeviceAttempt<T> withTimeLeft(ServerAttempt<T> server, std::chrono::microseconds left)
    {
        return [server = std::move(server), left](CancelToken token) {
            return server(std::move(token), left);
        };
    }

    Stopwatch startedStopwatch() const
    {
        Stopwatch stopwatch(*m_clock);
        stopwatch.restart();
        return stopwatch;
    }

    template<typename T>
    QCoro::Task<T> phase(DeviceAttempt<T> operation, std::chrono::milliseconds budget,
                         CancelToken enclosing) const
    {
        enclosing.throwIfCancelled();
        const CancelToken phaseToken;
        auto state = std::make_shared<PhaseState<T>>();
        const CancelRegistration follow = enclosing.onCancel(forwardCancel(enclosing, phaseToken));
        const std::unique_ptr<ScheduledTimer> deadline =
            m_clock->schedule(budget, cancelWith(phaseToken, deadlineReason()));
        const CancelRegistration wake = phaseToken.onCancel(wakeUp<T>(state));
        // Runs on; an answer that comes after the phase ended lands in a state nobody reads.
        settle<T>(operation(phaseToken), state);
        while (!state->done && !state->cut)
            co_await state->changed.wait();
        deadline->cancel();
        const bool answered = !state->cut;
        phaseToken.cancel(phaseFinishedReason());
        if (!answered) {
            if (enclosing.isCancelled())
                throw RequestCancelledError();
            throw ShortVideoTimeoutException();
        }
        if (state->error)
            std::rethrow_exception(state->error);
        co_return std::move(*state->value);
    }

    Clock *m_clock;
    std::chrono::milliseconds m_deviceBudget;
    std::chrono::milliseconds m_totalBudget;
};

// The HTTP client of one device attempt: connect, send and receive time-outs of 10 s and a hook
// that binds every request to `token` (refusing it at once when the token is cancelled). The
// settings give the clock and, in tests, the host map; their own time-outs and hooks are replaced.
std::unique_ptr<WebHttpClient> shortVideoImportDio(const WebHttpClientSettings &base,
                                                   CancelToken token);

// The text shown for a failed import: the error's text form, trimmed, without one leading
// "Exception:" or "ApiException:".
QString extractLinkImportErrorMessage(std::exception_ptr error);
QString extractLinkImportErrorMessage(const QString &errorText);
// A short failure code for an error text ("timeout", "rate_limited", ..., "other").
QString classifyShortVideoFailure(const QString &text);
// Whether the text tells of an image-and-text post.
bool isGraphicPostError(const QString &text);

} // namespace velmo
