// Speed of the YouTube stream transfer: 1 GB of one stream written to a file through the
// selected-stream client, from a server on a thread of its own that writes its body only as fast
// as the socket drains (so that only the client's buffers count), at 200 MB/s or more
// (bytes_per_second, by the wall clock), with the resident memory growing by less than 8 MB
// (counter rss_growth_mib).

#include "core/services/youtube_stream_transfer.h"
#include "core/time/clock.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include <qcoro/qcorotask.h>

#include <memory>

namespace {

using namespace velmo;

constexpr qint64 kStreamBytes = 1000LL * 1000 * 1000;
constexpr qint64 kBlockBytes = 256 * 1024;
constexpr qint64 kQueuedLimit = 2 * kBlockBytes;

// The resident memory in bytes where the system tells it (Linux), else 0.
qint64 residentBytes()
{
#ifdef Q_OS_LINUX
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
#endif
    return 0;
}

// One answer of kStreamBytes to every request, a block at a time while the socket keeps less than
// kQueuedLimit queued.
class PacedMediaServer : public QTcpServer
{
public:
    PacedMediaServer()
        : m_block(kBlockBytes, 'y')
    {
        listen(QHostAddress::LocalHost, 0);
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = nextPendingConnection())
                serve(socket);
        });
    }

private:
    void serve(QTcpSocket *socket)
    {
        auto sent = std::make_shared<qint64>(-1);
        const auto pump = [this, socket, sent] {
            if (*sent < 0)
                return;
            while (*sent < kStreamBytes && socket->bytesToWrite() < kQueuedLimit) {
                const qint64 piece = std::min(kBlockBytes, kStreamBytes - *sent);
                socket->write(m_block.constData(), piece);
                *sent += piece;
            }
        };
        connect(socket, &QTcpSocket::readyRead, socket, [socket, sent, pump] {
            const QByteArray request = socket->readAll();
            if (*sent >= 0 || !request.contains("\r\n\r\n"))
                return;
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: video/mp4\r\nContent-Length: " +
                          QByteArray::number(kStreamBytes) + "\r\nConnection: close\r\n\r\n");
            *sent = 0;
            pump();
        });
        connect(socket, &QTcpSocket::bytesWritten, socket, pump);
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }

    QByteArray m_block;
};

class ServerThread
{
public:
    ServerThread()
    {
        m_server = std::make_unique<PacedMediaServer>();
        m_port = m_server->serverPort();
        m_server->moveToThread(&m_thread);
        m_thread.start();
    }
    ~ServerThread()
    {
        QMetaObject::invokeMethod(m_server.release(), &QObject::deleteLater);
        m_thread.quit();
        m_thread.wait();
    }
    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/stream").arg(m_port)); }

private:
    QThread m_thread;
    std::unique_ptr<PacedMediaServer> m_server;
    quint16 m_port = 0;
};

void BM_TransferOneGigabyte(benchmark::State &state)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("stream.mp4"));
    const ServerThread server;
    SystemClock clock;
    YoutubeStreamInfo stream;
    stream.kind = YoutubeStreamInfo::Kind::muxed;
    stream.itag = 18;
    stream.url = server.url();
    stream.sizeBytes = kStreamBytes;

    double growthMiB = 0;
    for (auto _ : state) {
        const qint64 before = residentBytes();
        bool failed = false;
        WebHttpClientSettings settings;
        settings.clock = &clock;
        YoutubeSelectedStreamHttpClient client(std::make_unique<WebHttpClient>(settings), clock);
        QCoro::waitFor([&]() -> QCoro::Task<void> {
            try {
                co_await downloadYoutubeStreamToFile(0, CancelToken(), path, client, {}, stream,
                                                     kStreamBytes);
            } catch (...) {
                failed = true;
            }
        }());
        if (failed)
            state.SkipWithError("the transfer failed");
        growthMiB = std::max(growthMiB, double(residentBytes() - before) / (1024.0 * 1024.0));
        QFile::remove(path);
    }
    state.counters["rss_growth_mib"] = growthMiB;
    state.SetBytesProcessed(state.iterations() * kStreamBytes);
}
BENCHMARK(BM_TransferOneGigabyte)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
