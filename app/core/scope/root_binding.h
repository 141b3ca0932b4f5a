#pragma once

// Publishes one object of the composition root to a static entry point (ApiClient::instance(),
// the LearningSync entry, serverClock()) for as long as the root lives. The entry reaches the
// root's object, never one of its own; used before the root exists or after it is gone, it fails
// loudly: a critical log line, then RootNotReadyError.
//
//     RootBinding<ApiClient> m_clientBinding{*m_client};                 // in the root
//     ApiClient &ApiClient::instance() { return
//     RootBinding<ApiClient>::get("ApiClient::instance()"); }

#include <atomic>
#include <stdexcept>
#include <typeinfo>

namespace velmo {

class RootNotReadyError : public std::logic_error
{
public:
    using std::logic_error::logic_error;
};

namespace root_binding_detail {
// Logs the failure and throws RootNotReadyError naming the entry.
[[noreturn]] void failNotReady(const char *entry);
// Throws RootNotReadyError: a second object of that type is bound while one is bound already.
[[noreturn]] void failAlreadyBound(const std::type_info &type);
} // namespace root_binding_detail

template<typename T>
class RootBinding
{
public:
    explicit RootBinding(T &object)
    {
        T *expected = nullptr;
        if (!s_bound.compare_exchange_strong(expected, &object))
            root_binding_detail::failAlreadyBound(typeid(T));
        m_object = &object;
    }
    ~RootBinding()
    {
        T *expected = m_object;
        s_bound.compare_exchange_strong(expected, nullptr);
    }
    RootBinding(const RootBinding &) = delete;
    RootBinding &operator=(const RootBinding &) = delete;

    // The bound object; `entry` names the static entry point in the failure.
    static T &get(const char *entry)
    {
        T *object = s_bound.load(std::memory_order_acquire);
        if (!object)
            root_binding_detail::failNotReady(entry);
        return *object;
    }
    static bool isBound() { return s_bound.load(std::memory_order_acquire) != nullptr; }

private:
    static inline std::atomic<T *> s_bound{nullptr};
    T *m_object = nullptr;
};

} // namespace velmo
