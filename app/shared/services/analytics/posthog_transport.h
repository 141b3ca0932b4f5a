#pragma once

// The analytics client's requests, run on a worker thread with its own network manager: the UI
// thread hands over an address and a JSON body and gets the answer back on its own event loop.

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QThread>
#include <QUrl>

#include <chrono>
#include <functional>

namespace velmo::posthog_client_detail {

struct TransportResult
{
    // The HTTP status; 0 when no answer came.
    int status = 0;
    QByteArray body;
    // Why no answer came; empty when one did.
    QString error;

    bool ok() const { return error.isEmpty() && status >= 200 && status < 300; }
    // A failure worth trying again: no answer, a server error or "too many requests".
    bool retryable() const
    {
        return !error.isEmpty() || status == 0 || status == 429 || status >= 500;
    }
    QString describe() const;
};

class TransportWorker;

class Transport
{
public:
    explicit Transport(std::chrono::milliseconds requestTimeout);
    // stop() with no time for the requests under way.
    ~Transport();
    Transport(const Transport &) = delete;
    Transport &operator=(const Transport &) = delete;

    // Starts the worker thread; requests handed over before wait for it.
    void start();
    bool isRunning() const { return m_thread.isRunning(); }
    // POSTs `body` as JSON on the worker thread. `done`, when given, runs with the answer on the
    // thread of `context`; `context` must outlive the transport's thread (stop() ends it).
    void post(QUrl url, QByteArray body, QObject *context,
              std::function<void(TransportResult)> done);
    // Lets the requests handed over so far run for up to `grace`, then aborts what is left and
    // ends the worker thread. Blocks the calling thread meanwhile.
    void stop(std::chrono::milliseconds grace);

private:
    QThread m_thread;
    TransportWorker *m_worker;
};

} // namespace velmo::posthog_client_detail
