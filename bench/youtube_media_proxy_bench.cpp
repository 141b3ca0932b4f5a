// Speed of the loopback YouTube media proxy: a 64 MiB file that the media host serves for a
// "Range: bytes=0-" request is relayed through the user's proxy profile to a player on the
// loopback address, at 100 MB/s or more (bytes_per_second, by the wall clock), with the resident
// memory growing by less than 4 MiB for each connection relayed at once (counter
// rss_growth_per_connection_mib). The proxy and media host is a small server on a thread of its
// own that writes as fast as its socket drains, so it holds no more than a block per connection.

#include "core/time/clock.h"
#include "shared/services/youtube_media_proxy_service.h"
#include "shared/services/youtube_proxy_http_client_factory.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

using namespace velmo;

constexpr qint64 kFileBytes = 64LL * 1024 * 1024;
constexpr int kConnections = 4;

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

// A plain HTTP proxy that answers every request itself with kFileBytes of media as a 206 for
// "bytes=0-", written a block at a time as the socket drains.
class MediaHost : public QObject
{
public:
    MediaHost()
        : m_server(this)
        , m_block(256 * 1024, 'v')
    {
        m_server.listen(QHostAddress(QHostAddress::LocalHost));
        QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] { accept(); });
    }
    quint16 port() const { return m_server.serverPort(); }

private:
    void accept()
    {
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            auto request = std::make_shared<QByteArray>();
            auto left = std::make_shared<qint64>(-1);
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, request, left] {
                request->append(socket->readAll());
                if (*left >= 0 || !request->contains("\r\n\r\n"))
                    return;
                const bool ranged = request->contains("bytes=0-0");
                const qint64 length = ranged ? 1 : kFileBytes;
                *left = length;
                socket->write("HTTP/1.1 206 Partial Content\r\ncontent-type: video/mp4\r\n"
                              "accept-ranges: bytes\r\ncontent-range: bytes 0-" +
                              QByteArray::number(length - 1) + '/' +
                              QByteArray::number(kFileBytes) + "\r\ncontent-length: " +
                              QByteArray::number(length) + "\r\nconnection: close\r\n\r\n");
                feed(socket, left);
            });
            QObject::connect(socket, &QTcpSocket::bytesWritten, socket,
                             [this, socket, left] { feed(socket, left); });
        }
    }

    void feed(QTcpSocket *socket, const std::shared_ptr<qint64> &left)
    {
        while (*left > 0 && socket->bytesToWrite() < 2 * m_block.size()) {
            const qint64 size = std::min<qint64>(*left, m_block.size());
            socket->write(m_block.constData(), size);
            *left -= size;
        }
        if (*left == 0) {
            *left = -2;
            socket->disconnectFromHost();
        }
    }

    QTcpServer m_server;
    QByteArray m_block;
};

// Reads one loopback address with "Range: bytes=0-" and throws the bytes away; done when the
// answer ends.
struct Player
{
    QTcpSocket socket;
    qint64 received = 0;
    bool done = false;

    explicit Player(const QUrl &url)
    {
        QObject::connect(&socket, &QTcpSocket::readyRead, &socket,
                         [this] { received += socket.readAll().size(); });
        QObject::connect(&socket, &QTcpSocket::disconnected, &socket, [this] { done = true; });
        QObject::connect(&socket, &QTcpSocket::errorOccurred, &socket, [this] { done = true; });
        socket.connectToHost(QHostAddress(QHostAddress::LocalHost), quint16(url.port()));
        socket.write("GET " + url.path().toUtf8() +
                     " HTTP/1.1\r\nhost: 127.0.0.1\r\nrange: bytes=0-\r\n\r\n");
    }
};

} // namespace

namespace velmo::bench_detail {

QCoro::Task<void> prepareInto(YoutubeMediaProxyService &service, QString &out, bool &ready,
                              QEventLoop &waiting)
{
    out = co_await service.preparePlaybackUrl(
        QStringLiteral("http://rr1---sn-bench.googlevideo.com/videoplayback?id=1"));
    ready = true;
    waiting.quit();
}

} // namespace velmo::bench_detail

namespace {

QString prepare(YoutubeMediaProxyService &proxy)
{
    QString url;
    bool ready = false;
    QEventLoop loop;
    bench_detail::prepareInto(proxy, url, ready, loop);
    if (!ready)
        loop.exec();
    return url;
}

void BM_RelaySixtyFourMebibytes(benchmark::State &state)
{
    QThread hostThread;
    auto host = std::make_unique<MediaHost>();
    host->moveToThread(&hostThread);
    hostThread.start();

    YoutubeProxyConfig config;
    config.enabled = true;
    config.host = QStringLiteral("127.0.0.1");
    config.port = host->port();
    const YoutubeProxyHttpClientFactory factory([config] { return config; },
                                                [] { return InternetSettingsRead(); });
    SystemClock clock;
    YoutubeMediaProxyService proxy(factory, clock);
    const QUrl url(prepare(proxy));
    if (url.host() != QStringLiteral("127.0.0.1")) {
        state.SkipWithError("the media proxy did not take the address");
    } else {
        qint64 relayed = 0;
        double growthPerConnection = 0;
        for (auto _ : state) {
            const qint64 baseline = residentBytes();
            qint64 peak = baseline;
            std::vector<std::unique_ptr<Player>> players;
            for (int i = 0; i < kConnections; ++i)
                players.push_back(std::make_unique<Player>(url));
            QElapsedTimer limit;
            limit.start();
            QTimer sampler;
            QObject::connect(&sampler, &QTimer::timeout, &sampler,
                             [&] { peak = std::max(peak, residentBytes()); });
            sampler.start(5);
            const auto allDone = [&] {
                return std::all_of(players.begin(), players.end(),
                                   [](const auto &player) { return player->done; });
            };
            while (!allDone() && limit.elapsed() < 60000)
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
            sampler.stop();
            for (const auto &player : players) {
                if (player->received < kFileBytes)
                    state.SkipWithError("a relayed answer was cut short");
                relayed += player->received;
            }
            growthPerConnection = std::max(
                growthPerConnection, double(peak - baseline) / kConnections / (1024.0 * 1024.0));
        }
        state.SetBytesProcessed(relayed);
        state.counters["rss_growth_per_connection_mib"] = growthPerConnection;
    }
    QMetaObject::invokeMethod(host.get(), [&host] { host.reset(); }, Qt::BlockingQueuedConnection);
    hostThread.quit();
    hostThread.wait();
}
BENCHMARK(BM_RelaySixtyFourMebibytes)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
