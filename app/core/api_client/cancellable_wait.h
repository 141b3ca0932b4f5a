#pragma once

// `bool cancelled = co_await waitUnlessCancelled(clock, 3s, tokens);` waits on the injectable
// clock and ends early, with true, when one of the tokens is cancelled before or during the wait.

#include "core/api_client/cancel_token.h"
#include "core/time/clock.h"

#include <coroutine>
#include <memory>
#include <vector>

namespace velmo {

class CancellableWait
{
public:
    CancellableWait(Clock &clock, std::chrono::milliseconds delay, std::vector<CancelToken> tokens)
        : m_clock(clock)
        , m_delay(delay)
        , m_tokens(std::move(tokens))
        , m_state(std::make_shared<State>())
    {}

    bool await_ready() const noexcept
    {
        for (const CancelToken &token : m_tokens) {
            if (token.isCancelled())
                return true;
        }
        return m_delay.count() <= 0;
    }

    void await_suspend(std::coroutine_handle<> handle)
    {
        m_state->handle = handle;
        std::weak_ptr<State> weak = m_state;
        m_state->timer = m_clock.schedule(m_delay, [weak] { finish(weak, false); });
        for (const CancelToken &token : m_tokens)
            m_state->registrations.push_back(token.onCancel([weak] { finish(weak, true); }));
    }

    bool await_resume() const noexcept
    {
        if (!m_state->handle) {
            for (const CancelToken &token : m_tokens) {
                if (token.isCancelled())
                    return true;
            }
            return false;
        }
        return m_state->cancelled;
    }

private:
    struct State
    {
        std::coroutine_handle<> handle;
        bool done = false;
        bool cancelled = false;
        std::unique_ptr<ScheduledTimer> timer;
        std::vector<CancelRegistration> registrations;
    };

    static void finish(const std::weak_ptr<State> &weak, bool cancelled)
    {
        const auto state = weak.lock();
        if (!state || state->done)
            return;
        state->done = true;
        state->cancelled = cancelled;
        state->timer->cancel();
        state->registrations.clear();
        state->handle.resume();
    }

    Clock &m_clock;
    std::chrono::milliseconds m_delay;
    std::vector<CancelToken> m_tokens;
    std::shared_ptr<State> m_state;
};

inline CancellableWait waitUnlessCancelled(Clock &clock, std::chrono::milliseconds delay,
                                           std::vector<CancelToken> tokens)
{
    return CancellableWait(clock, delay, std::move(tokens));
}

} // namespace velmo
