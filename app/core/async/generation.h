#pragma once

// Generation counters drop superseded asynchronous work: an owner starts a new generation for
// each session or load, and a continuation checks its token after every wait.
//
//     const auto token = m_generation.next();
//     auto result = co_await m_repository.load(id);
//     if (!token.isCurrent())
//         co_return;  // superseded, or the owner is gone
//
// A Generation held as a member goes with its owner, so its tokens also report the owner gone.
// To check a generation together with other objects, join it to a lifetime token
// (LifetimeToken::with, core/async/lifetime_guard.h).

#include <QtGlobal>

#include <memory>

namespace velmo {

class GenerationToken
{
public:
    GenerationToken() = default;
    // True while no newer generation was started and the owner is alive.
    bool isCurrent() const
    {
        const auto counter = m_counter.lock();
        return counter && *counter == m_value;
    }
    quint64 value() const { return m_value; }

private:
    friend class Generation;
    friend class LifetimeToken;
    GenerationToken(std::weak_ptr<quint64> counter, quint64 value)
        : m_counter(std::move(counter))
        , m_value(value)
    {}

    std::weak_ptr<quint64> m_counter;
    quint64 m_value = 0;
};

class Generation
{
public:
    // Starts a new generation; every earlier token stops being current.
    GenerationToken next() { return GenerationToken(m_counter, ++*m_counter); }
    // A token of the running generation, without starting a new one.
    GenerationToken current() const { return GenerationToken(m_counter, *m_counter); }
    // Supersedes all work without starting new work.
    void invalidate() { ++*m_counter; }
    quint64 value() const { return *m_counter; }

private:
    std::shared_ptr<quint64> m_counter = std::make_shared<quint64>(0);
};

} // namespace velmo
