#pragma once

// Event streams on the UI thread, for values that change over time (a player's position, its
// readiness). A source (StreamController, ReplayValue) hands out Stream handles; a listener gets
// a Subscription that ends its delivery when cancelled or destroyed.
//
//     ReplayValue<bool> ready(false);
//     Subscription sub = ready.stream().listen([](const bool &value) { ... }); // false at once
//     ready.add(true);                                                         // true
//
// Views (where, distinct, throttle) are Streams over the same source and compare equal to it.
// Everything is delivered synchronously on the calling thread; a listener may cancel any
// subscription or add listeners while an event is being delivered.

#include "core/time/clock.h"

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace velmo {

// Ends one listener's delivery: cancel() or destruction. Move-only; a default one holds nothing.
class Subscription
{
public:
    Subscription() = default;
    explicit Subscription(std::function<void()> cancel)
        : m_cancel(std::move(cancel))
    {}
    Subscription(Subscription &&other) noexcept
        : m_cancel(std::exchange(other.m_cancel, nullptr))
    {}
    Subscription &operator=(Subscription &&other) noexcept
    {
        if (this != &other) {
            cancel();
            m_cancel = std::exchange(other.m_cancel, nullptr);
        }
        return *this;
    }
    Subscription(const Subscription &) = delete;
    Subscription &operator=(const Subscription &) = delete;
    ~Subscription() { cancel(); }

    void cancel()
    {
        if (auto cancel = std::exchange(m_cancel, nullptr))
            cancel();
    }
    bool isActive() const { return static_cast<bool>(m_cancel); }

private:
    std::function<void()> m_cancel;
};

namespace stream_detail {

// The listeners of one source, in the order they were added.
template<class T>
class ListenerList
{
public:
    using Listener = std::function<void(const T &)>;

    quint64 add(Listener listener)
    {
        const quint64 id = ++m_nextId;
        m_listeners.emplace(id, std::make_shared<Listener>(std::move(listener)));
        return id;
    }
    void remove(quint64 id) { m_listeners.erase(id); }
    void clear() { m_listeners.clear(); }
    bool isEmpty() const { return m_listeners.empty(); }

    void emit(const T &value)
    {
        // Listeners added meanwhile wait for the next value; removed ones get nothing more.
        const quint64 last = m_nextId;
        for (auto it = m_listeners.begin(); it != m_listeners.end();) {
            const quint64 id = it->first;
            if (id > last)
                break;
            const std::shared_ptr<Listener> listener = it->second;
            (*listener)(value);
            it = m_listeners.upper_bound(id);
        }
    }

private:
    quint64 m_nextId = 0;
    std::map<quint64, std::shared_ptr<Listener>> m_listeners;
};

} // namespace stream_detail

template<class T>
class Stream
{
public:
    using Listener = std::function<void(const T &)>;
    using ListenFunction = std::function<Subscription(Listener)>;

    // A stream that never gives a value.
    Stream()
        : m_listen([](Listener) { return Subscription(); })
    {}
    // `identity` names the source: views of one source compare equal.
    Stream(std::shared_ptr<const void> identity, ListenFunction listen)
        : m_identity(std::move(identity))
        , m_listen(std::move(listen))
    {}

    // A stream that gives one value to each new listener, then nothing.
    static Stream single(T value)
    {
        auto held = std::make_shared<const T>(std::move(value));
        return Stream(held, [held](Listener listener) {
            listener(*held);
            return Subscription();
        });
    }

    Subscription listen(Listener listener) const { return m_listen(std::move(listener)); }

    // Streams that never give a value are all equal.
    bool operator==(const Stream &other) const { return m_identity == other.m_identity; }
    const void *identity() const { return m_identity.get(); }

    // Only the values that pass the test.
    Stream where(std::function<bool(const T &)> test) const
    {
        const ListenFunction source = m_listen;
        return Stream(m_identity, [source, test](Listener listener) {
            return source([test, listener](const T &value) {
                if (test(value))
                    listener(value);
            });
        });
    }

    // A value only when it differs from the one given to the same listener before.
    Stream distinct() const
    {
        const ListenFunction source = m_listen;
        return Stream(m_identity, [source](Listener listener) {
            auto last = std::make_shared<std::optional<T>>();
            return source([last, listener](const T &value) {
                if (*last && **last == value)
                    return;
                *last = value;
                listener(value);
            });
        });
    }

    // The first value at once; later values within `window` are held, and the latest of them is
    // given when the window closes, which opens the next window. At most one value per window.
    Stream throttle(Clock &clock, std::chrono::milliseconds window) const;

private:
    std::shared_ptr<const void> m_identity;
    ListenFunction m_listen;
};

// The throttle of Stream::throttle, for a single listener held by its owner.
template<class T>
class Throttle
{
public:
    Throttle(Clock &clock, std::chrono::milliseconds window, std::function<void(const T &)> out)
        : m_clock(clock)
        , m_window(window)
        , m_out(std::move(out))
    {}

    void push(const T &value)
    {
        if (m_windowOpen) {
            m_pending = value;
            return;
        }
        open();
        m_out(value);
    }
    void cancel()
    {
        m_windowOpen = false;
        m_timer.reset();
        m_finished.reset();
        m_pending.reset();
    }

private:
    void open()
    {
        m_windowOpen = true;
        // The timer that just ran is kept until the next window, never destroyed while running.
        m_finished = std::move(m_timer);
        m_timer = m_clock.schedule(m_window, [this] {
            m_windowOpen = false;
            if (!m_pending)
                return;
            T value = std::move(*m_pending);
            m_pending.reset();
            open();
            m_out(value);
        });
    }

    Clock &m_clock;
    std::chrono::milliseconds m_window;
    std::function<void(const T &)> m_out;
    std::optional<T> m_pending;
    bool m_windowOpen = false;
    std::unique_ptr<ScheduledTimer> m_timer;
    std::unique_ptr<ScheduledTimer> m_finished;
};

template<class T>
Stream<T> Stream<T>::throttle(Clock &clock, std::chrono::milliseconds window) const
{
    const ListenFunction source = m_listen;
    Clock *clockPointer = &clock;
    return Stream(m_identity, [source, clockPointer, window](Listener listener) {
        auto throttle = std::make_shared<Throttle<T>>(*clockPointer, window, listener);
        auto inner = std::make_shared<Subscription>(
            source([throttle](const T &value) { throttle->push(value); }));
        return Subscription([throttle, inner] {
            inner->cancel();
            throttle->cancel();
        });
    });
}

// A source of events for any number of listeners. close() ends every subscription; later
// values are dropped.
template<class T>
class StreamController
{
public:
    StreamController()
        : m_state(std::make_shared<State>())
    {}
    StreamController(const StreamController &) = delete;
    StreamController &operator=(const StreamController &) = delete;
    ~StreamController() { close(); }

    void add(const T &value)
    {
        // The state outlives a listener that destroys the controller.
        const std::shared_ptr<State> state = m_state;
        if (!state->closed)
            state->listeners.emit(value);
    }
    void close()
    {
        m_state->closed = true;
        m_state->listeners.clear();
    }
    bool isClosed() const { return m_state->closed; }
    bool hasListener() const { return !m_state->listeners.isEmpty(); }

    Stream<T> stream() const
    {
        const std::weak_ptr<State> weak = m_state;
        return Stream<T>(m_state, [weak](typename Stream<T>::Listener listener) {
            const std::shared_ptr<State> state = weak.lock();
            if (!state || state->closed)
                return Subscription();
            const quint64 id = state->listeners.add(std::move(listener));
            return Subscription([weak, id] {
                if (const std::shared_ptr<State> alive = weak.lock())
                    alive->listeners.remove(id);
            });
        });
    }

private:
    struct State
    {
        stream_detail::ListenerList<T> listeners;
        bool closed = false;
    };
    std::shared_ptr<State> m_state;
};

// A replaying value holder: it always holds a value, gives it first to each new listener, then
// every value added (also an equal one). After close() nothing is added or given.
template<class T>
class ReplayValue
{
public:
    explicit ReplayValue(T initial)
        : m_state(std::make_shared<State>(std::move(initial)))
    {}
    ReplayValue(const ReplayValue &) = delete;
    ReplayValue &operator=(const ReplayValue &) = delete;
    ~ReplayValue() { close(); }

    const T &value() const { return m_state->value; }
    void add(T value)
    {
        const std::shared_ptr<State> state = m_state;
        if (state->closed)
            return;
        state->value = std::move(value);
        const T current = state->value;
        state->listeners.emit(current);
    }
    void close()
    {
        m_state->closed = true;
        m_state->listeners.clear();
    }
    bool isClosed() const { return m_state->closed; }

    Stream<T> stream() const
    {
        const std::weak_ptr<State> weak = m_state;
        return Stream<T>(m_state, [weak](typename Stream<T>::Listener listener) {
            const std::shared_ptr<State> state = weak.lock();
            if (!state || state->closed)
                return Subscription();
            const quint64 id = state->listeners.add(listener);
            Subscription subscription([weak, id] {
                if (const std::shared_ptr<State> alive = weak.lock())
                    alive->listeners.remove(id);
            });
            const T current = state->value;
            listener(current);
            return subscription;
        });
    }

private:
    struct State
    {
        explicit State(T initial)
            : value(std::move(initial))
        {}
        T value;
        stream_detail::ListenerList<T> listeners;
        bool closed = false;
    };
    std::shared_ptr<State> m_state;
};

// A change-notifying value for screens that repaint on change: listeners hear a new value only
// when it differs from the held one. After dispose() values are neither kept nor given.
template<class T>
class ValueNotifier
{
public:
    explicit ValueNotifier(T initial)
        : m_value(std::move(initial))
        , m_listeners(std::make_shared<stream_detail::ListenerList<T>>())
    {}
    ValueNotifier(const ValueNotifier &) = delete;
    ValueNotifier &operator=(const ValueNotifier &) = delete;

    const T &value() const { return m_value; }
    void setValue(T value)
    {
        if (m_disposed || m_value == value)
            return;
        m_value = std::move(value);
        const T current = m_value;
        const auto listeners = m_listeners;
        listeners->emit(current);
    }
    // The listener hears later changes, not the current value.
    Subscription addListener(std::function<void(const T &)> listener)
    {
        if (m_disposed)
            return Subscription();
        const quint64 id = m_listeners->add(std::move(listener));
        const std::weak_ptr<stream_detail::ListenerList<T>> weak = m_listeners;
        return Subscription([weak, id] {
            if (const auto alive = weak.lock())
                alive->remove(id);
        });
    }
    void dispose()
    {
        m_disposed = true;
        m_listeners->clear();
    }
    bool isDisposed() const { return m_disposed; }

private:
    T m_value;
    std::shared_ptr<stream_detail::ListenerList<T>> m_listeners;
    bool m_disposed = false;
};

} // namespace velmo
