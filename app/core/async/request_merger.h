#pragma once

// Merges identical requests in flight. The first caller for a key starts the work; callers that
// ask for the same key while it runs await the same outcome (each gets a copy of the value, or the
// same exception). The entry goes when the work settles, so a later call starts afresh.
//
//     QCoro::Task<QString> FileCache::get(QString url)
//     {
//         return m_downloads.run(url, [this, url] { return download(url); });
//     }
//
// The work is the owner's own coroutine, started at once inside run(), and checks the owner's
// guard after its waits as usual. The merger may be destroyed with its owner while callers wait:
// they still get the work's outcome (an OwnerGoneError when the work saw its owner go).

#include "core/async/async_event.h"

#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

#include <qcoro/qcorotask.h>

namespace velmo {

template<typename Key, typename T>
class RequestMerger
{
public:
    RequestMerger() = default;
    RequestMerger(const RequestMerger &) = delete;
    RequestMerger &operator=(const RequestMerger &) = delete;

    // The outcome of the work for `key`: joins the work in flight, or starts `start()` (a
    // callable giving a QCoro::Task<T>) when none is.
    template<typename Start>
    QCoro::Task<T> run(const Key &key, Start start)
    {
        std::shared_ptr<Flight> flight;
        if (const auto it = m_flights->find(key); it != m_flights->end()) {
            flight = it->second;
        } else {
            flight = std::make_shared<Flight>();
            m_flights->emplace(key, flight);
            drive(m_flights, key, flight, Work(std::move(start)));
        }
        return outcomeOf(std::move(flight));
    }

    bool isInFlight(const Key &key) const { return m_flights->count(key) > 0; }
    int inFlightCount() const { return int(m_flights->size()); }

private:
    using Value = std::conditional_t<std::is_void_v<T>, bool, T>;
    // The work as a named type: coroutine frames do not hold the caller's lambda type.
    using Work = std::function<QCoro::Task<T>()>;

    struct Flight
    {
        std::optional<Value> value;
        std::exception_ptr error;
        bool settled = false;
        AsyncEvent done;
    };
    using Flights = std::map<Key, std::shared_ptr<Flight>>;

    // Runs the work and hands its outcome to every caller. Holds the table only weakly: the owner
    // may go while the work runs.
    static QCoro::Task<void> drive(std::weak_ptr<Flights> flights, Key key,
                                   std::shared_ptr<Flight> flight, Work start)
    {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await start();
                flight->value.emplace(true);
            } else {
                flight->value.emplace(co_await start());
            }
        } catch (...) {
            flight->error = std::current_exception();
        }
        flight->settled = true;
        // Gone from the table before anyone resumes, so a caller asking again starts new work.
        if (const std::shared_ptr<Flights> table = flights.lock()) {
            if (const auto it = table->find(key); it != table->end() && it->second == flight)
                table->erase(it);
        }
        flight->done.notifyAll();
    }

    static QCoro::Task<T> outcomeOf(std::shared_ptr<Flight> flight)
    {
        if (!flight->settled)
            co_await flight->done.wait();
        if (flight->error)
            std::rethrow_exception(flight->error);
        // A copy for each caller: QCoro moves from an lvalue handed to co_return.
        if constexpr (!std::is_void_v<T>)
            co_return T(*flight->value);
    }

    std::shared_ptr<Flights> m_flights = std::make_shared<Flights>();
};

} // namespace velmo
