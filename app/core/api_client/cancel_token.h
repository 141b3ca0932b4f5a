#pragma once

// A cancel token lets a caller abort the requests it hands the token to. Copies share one state:
// cancelling any copy cancels them all. Requests watch it through onCancel(); a registration
// ends when its handle is destroyed.
//
//     CancelToken token;
//     auto result = co_await client.get<Foo>(path, parse, {.cancelToken = token});
//     // elsewhere: token.cancel();

#include <QString>

#include <exception>
#include <functional>
#include <memory>
#include <vector>

namespace velmo {

// The error a cancelled call ends in where an operation honours its cancel token.
class RequestCancelledError : public std::exception
{
public:
    const char *what() const noexcept override;
};

class CancelRegistration
{
public:
    CancelRegistration() = default;
    CancelRegistration(CancelRegistration &&) noexcept = default;
    CancelRegistration &operator=(CancelRegistration &&other) noexcept;
    CancelRegistration(const CancelRegistration &) = delete;
    CancelRegistration &operator=(const CancelRegistration &) = delete;
    ~CancelRegistration() { reset(); }
    void reset();

private:
    friend class CancelToken;
    explicit CancelRegistration(std::shared_ptr<std::function<void()>> callback)
        : m_callback(std::move(callback))
    {}
    std::shared_ptr<std::function<void()>> m_callback;
};

class CancelToken
{
public:
    CancelToken();

    // Runs the registered callbacks once, in registration order; later calls do nothing.
    void cancel() const;
    // As cancel(), keeping why the token was cancelled; the first cancellation's reason stays.
    void cancel(QString reason) const;
    // The reason the token was cancelled with, if any.
    QString reason() const;
    bool isCancelled() const;
    // Throws RequestCancelledError once the token is cancelled.
    void throwIfCancelled() const;
    // Runs `callback` on cancellation (at once when the token is already cancelled).
    [[nodiscard]] CancelRegistration onCancel(std::function<void()> callback) const;

    bool operator==(const CancelToken &other) const { return m_state == other.m_state; }

private:
    struct State;
    std::shared_ptr<State> m_state;
};

} // namespace velmo
