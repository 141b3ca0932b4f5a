#include "core/api_client/cancel_token.h"

namespace velmo {

const char *RequestCancelledError::what() const noexcept
{
    return "请求已取消";
}

struct CancelToken::State
{
    bool cancelled = false;
    QString reason;
    std::vector<std::weak_ptr<std::function<void()>>> callbacks;
};

CancelRegistration &CancelRegistration::operator=(CancelRegistration &&other) noexcept
{
    if (this != &other) {
        reset();
        m_callback = std::move(other.m_callback);
    }
    return *this;
}

void CancelRegistration::reset()
{
    // The token keeps weak references only: dropping the callback unregisters it.
    m_callback.reset();
}

CancelToken::CancelToken()
    : m_state(std::make_shared<State>())
{}

void CancelToken::cancel() const
{
    if (m_state->cancelled)
        return;
    m_state->cancelled = true;
    // A callback may register or drop other callbacks, or cancel again: work on a copy.
    const auto callbacks = std::move(m_state->callbacks);
    m_state->callbacks.clear();
    for (const auto &weak : callbacks) {
        if (const auto callback = weak.lock())
            (*callback)();
    }
}

void CancelToken::cancel(QString reason) const
{
    if (!m_state->cancelled)
        m_state->reason = std::move(reason);
    cancel();
}

QString CancelToken::reason() const
{
    return m_state->reason;
}

bool CancelToken::isCancelled() const
{
    return m_state->cancelled;
}

void CancelToken::throwIfCancelled() const
{
    if (m_state->cancelled)
        throw RequestCancelledError();
}

CancelRegistration CancelToken::onCancel(std::function<void()> callback) const
{
    auto shared = std::make_shared<std::function<void()>>(std::move(callback));
    if (m_state->cancelled) {
        (*shared)();
        return CancelRegistration(std::move(shared));
    }
    std::erase_if(m_state->callbacks, [](const auto &weak) { return weak.expired(); });
    m_state->callbacks.push_back(shared);
    return CancelRegistration(std::move(shared));
}

} // namespace velmo
