#include "shared/services/analytics/posthog_transport.h"

#include <QDeadlineTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSet>

namespace velmo::posthog_client_detail {

QString TransportResult::describe() const
{
    if (!error.isEmpty())
        return error;
    return QStringLiteral("HTTP %1").arg(status);
}

// Lives on the worker thread; every member function runs there.
class TransportWorker : public QObject
{
public:
    explicit TransportWorker(std::chrono::milliseconds requestTimeout)
        : m_requestTimeout(requestTimeout)
    {}

    void send(const QUrl &url, const QByteArray &body, QObject *context,
              const std::function<void(TransportResult)> &done)
    {
        if (m_stopped) {
            deliver(context, done,
                    TransportResult{0, {}, QStringLiteral("the analytics client is closed")});
            return;
        }
        if (!m_manager)
            m_manager = new QNetworkAccessManager(this);
        QNetworkRequest request(url);
        request.setHeader(QNetworkRequest::ContentTypeHeader,
                          QByteArrayLiteral("application/json"));
        request.setTransferTimeout(static_cast<int>(m_requestTimeout.count()));
        QNetworkReply *reply = m_manager->post(request, body);
        m_replies.insert(reply);
        QObject::connect(reply, &QNetworkReply::finished, this, [this, reply, context, done] {
            TransportResult result;
            result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            if (reply->isOpen())
                result.body = reply->readAll();
            if (result.status == 0)
                result.error = reply->error() == QNetworkReply::NoError
                                   ? QStringLiteral("no answer")
                                   : reply->errorString();
            m_replies.remove(reply);
            reply->deleteLater();
            deliver(context, done, std::move(result));
            if (m_quitWhenIdle && m_replies.isEmpty())
                shutdown();
        });
    }

    void quitWhenIdle()
    {
        m_quitWhenIdle = true;
        if (m_replies.isEmpty())
            shutdown();
    }

    // Aborts what is under way (each answer goes out as a failure), lets the network manager go
    // on this thread and ends the thread's loop.
    void shutdown()
    {
        if (m_stopped)
            return;
        m_stopped = true;
        const QSet<QNetworkReply *> running = m_replies;
        for (QNetworkReply *reply : running)
            reply->abort();
        delete m_manager;
        m_manager = nullptr;
        QThread::currentThread()->quit();
    }

private:
    static void deliver(QObject *context, const std::function<void(TransportResult)> &done,
                        TransportResult result)
    {
        if (!done || !context)
            return;
        QMetaObject::invokeMethod(
            context, [done, result = std::move(result)] { done(result); }, Qt::QueuedConnection);
    }

    std::chrono::milliseconds m_requestTimeout;
    QNetworkAccessManager *m_manager = nullptr;
    QSet<QNetworkReply *> m_replies;
    bool m_quitWhenIdle = false;
    bool m_stopped = false;
};

Transport::Transport(std::chrono::milliseconds requestTimeout)
    : m_worker(new TransportWorker(requestTimeout))
{
    m_thread.setObjectName(QStringLiteral("PostHogHttpClient"));
    m_worker->moveToThread(&m_thread);
}

Transport::~Transport()
{
    stop(std::chrono::milliseconds(0));
    // The thread has ended (or never started), so nothing runs on the worker any more.
    delete m_worker;
}

void Transport::start()
{
    if (!m_thread.isRunning() && !m_thread.isFinished())
        m_thread.start();
}

void Transport::post(QUrl url, QByteArray body, QObject *context,
                     std::function<void(TransportResult)> done)
{
    TransportWorker *worker = m_worker;
    QMetaObject::invokeMethod(
        worker,
        [worker, url = std::move(url), body = std::move(body), context, done = std::move(done)] {
            worker->send(url, body, context, done);
        },
        Qt::QueuedConnection);
}

void Transport::stop(std::chrono::milliseconds grace)
{
    if (!m_thread.isRunning())
        return;
    TransportWorker *worker = m_worker;
    QMetaObject::invokeMethod(worker, [worker] { worker->quitWhenIdle(); }, Qt::QueuedConnection);
    if (m_thread.wait(QDeadlineTimer(grace.count())))
        return;
    QMetaObject::invokeMethod(worker, [worker] { worker->shutdown(); }, Qt::QueuedConnection);
    m_thread.wait();
}

} // namespace velmo::posthog_client_detail
