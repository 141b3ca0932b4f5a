#pragma once

// Ownership of asynchronous work. An object whose coroutines go on after a co_await holds a
// LifetimeGuard; a coroutine takes a token before its first wait and checks it after every wait,
// before it touches the object again:
//
//     const LifetimeToken alive = m_lifetime.token();
//     Answer answer = co_await m_service->get(url);
//     if (!alive)
//         co_return;            // the owner is gone: nothing of it may be touched
//     // or, where the caller awaits an answer:
//     alive.throwIfGone();      // OwnerGoneError
//
// A token can also answer for the other objects the coroutine reaches (a store held by reference)
// and for a generation, so one check says "owner gone or work superseded":
//
//     const LifetimeToken alive =
//     m_lifetime.token().with(m_preferences.lifetime()).with(m_generation.next());
//
// Objects that others reach through a reference offer `LifetimeToken lifetime() const`;
// GuardedRef carries such a reference across waits and checks before every use.
//
// Declare the guard as the last member: members are destroyed in reverse order, so its tokens
// report the owner gone before any other member goes (a member's destructor may resume a
// coroutine). release() ends the tokens earlier, for an owner that is disposed but still held.
// Objects that coroutines keep alive through a shared pointer need no guard for their memory,
// but use one for "disposed".

#include "core/async/generation.h"

#include <QtGlobal>

#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace velmo {

// Thrown by a coroutine that cannot finish because its owner went away, or because newer work
// superseded it, while it waited.
class OwnerGoneError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

class LifetimeToken
{
public:
    // A token of no owner: never alive.
    LifetimeToken() = default;

    // True while every object the token answers for is alive and every generation is current.
    bool isAlive() const { return !m_conditions.empty() && firstFailing() == nullptr; }
    explicit operator bool() const { return isAlive(); }

    // Throws OwnerGoneError naming what went away.
    void throwIfGone() const
    {
        if (m_conditions.empty())
            throw OwnerGoneError("The work has no owner");
        if (const Condition *failing = firstFailing()) {
            throw OwnerGoneError(failing->generation
                                     ? std::string(failing->name) + " started newer work"
                                     : std::string(failing->name) + " is gone");
        }
    }

    // A token that is alive while this one and `other` both are.
    [[nodiscard]] LifetimeToken with(const LifetimeToken &other) const
    {
        LifetimeToken joined = *this;
        joined.m_conditions.insert(joined.m_conditions.end(), other.m_conditions.begin(),
                                   other.m_conditions.end());
        return joined;
    }
    // A token that is alive while this one is and the generation is current.
    [[nodiscard]] LifetimeToken with(const GenerationToken &generation,
                                     const char *ownerName = "The owner") const
    {
        LifetimeToken joined = *this;
        joined.m_conditions.push_back({generation.m_counter, generation.m_value, ownerName, true});
        return joined;
    }

private:
    friend class LifetimeGuard;

    struct Condition
    {
        std::weak_ptr<quint64> counter;
        quint64 value = 0;
        const char *name = "";
        bool generation = false;
    };

    explicit LifetimeToken(Condition condition) { m_conditions.push_back(std::move(condition)); }

    const Condition *firstFailing() const
    {
        for (const Condition &condition : m_conditions) {
            const std::shared_ptr<quint64> counter = condition.counter.lock();
            if (!counter || *counter != condition.value)
                return &condition;
        }
        return nullptr;
    }

    std::vector<Condition> m_conditions;
};

class LifetimeGuard
{
public:
    // `ownerName` starts the message of OwnerGoneError ("The file cache" gives "The file cache is
    // gone"); it must be a literal or otherwise outlive every token.
    explicit LifetimeGuard(const char *ownerName = "The owner")
        : m_name(ownerName)
    {}
    LifetimeGuard(const LifetimeGuard &) = delete;
    LifetimeGuard &operator=(const LifetimeGuard &) = delete;

    [[nodiscard]] LifetimeToken token() const { return LifetimeToken({m_alive, 0, m_name, false}); }
    // Every token reports the owner gone from now on.
    void release() { m_alive.reset(); }
    bool isReleased() const { return !m_alive; }

private:
    std::shared_ptr<quint64> m_alive = std::make_shared<quint64>(0);
    const char *m_name;
};

// A reference that a coroutine carries across its waits instead of reaching the object through
// `this` or a reference member: every use checks first that the object is still there, and
// throws OwnerGoneError when it is not.
//
//     const GuardedRef preferences(m_preferences);   // before the first wait
//     co_await awaitCommit(preferences->setBool(key, true));
//     co_await awaitCommit(preferences->remove(other));
template<typename T>
class GuardedRef
{
public:
    GuardedRef(T &object, LifetimeToken token)
        : m_object(&object)
        , m_token(std::move(token))
    {}
    // For an object that offers lifetime().
    explicit GuardedRef(T &object)
        : GuardedRef(object, object.lifetime())
    {}

    bool isAlive() const { return m_token.isAlive(); }
    const LifetimeToken &token() const { return m_token; }
    T &get() const
    {
        m_token.throwIfGone();
        return *m_object;
    }
    T *operator->() const { return &get(); }
    T &operator*() const { return get(); }

private:
    T *m_object;
    LifetimeToken m_token;
};

} // namespace velmo
