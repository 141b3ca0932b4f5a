// Speed of the object-storage upload: a 64 MiB file sent as a multipart upload to the storage
// stand-in on a loopback server of its own thread, which keeps no bodies, at 50 MB/s or more
// (bytes_per_second, by the wall clock), with the resident memory growing by less than 16 MiB
// (counter rss_growth_mib).

#include "core/services/oss_multipart_upload_service.h"
#include "core/services/oss_service.h"
#include "core/time/clock.h"
#include "support/bench_support.h"
#include "support/oss_storage_fake.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>

#include <qcoro/qcorotask.h>

#include <memory>

namespace {

using namespace velmo;

constexpr qint64 kFileBytes = 64LL * 1024 * 1024;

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

void BM_UploadSixtyFourMebibytes(benchmark::State &state)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("media.bin"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly)) {
            state.SkipWithError("the file could not be written");
            return;
        }
        const QByteArray block(1024 * 1024, 'm');
        for (qint64 written = 0; written < kFileBytes; written += block.size())
            file.write(block);
    }

    std::unique_ptr<testing::OssStorageFake> storage;
    const testing::OssFakeCredentials credentials;
    const bench::ServerThread server([&](testing::LoopbackHttpServer &routes) {
        routes.setRecordBodies(false);
        routes.setQuickAcks(true);
        storage = std::make_unique<testing::OssStorageFake>(routes, credentials);
        storage->setKeepBodies(false);
    });

    SystemClock clock;
    OssClientFactory factory(clock, [] { return QDateTime::currentDateTimeUtc(); });
    StsToken token;
    token.accessKeyId = credentials.accessKeyId;
    token.accessKeySecret = credentials.accessKeySecret;
    token.securityToken = credentials.securityToken;
    token.prefix = QStringLiteral("users/bench");
    token.endpoint = server.baseUrl().toString();
    const std::unique_ptr<OssClient> client = factory.createOssClient(token);

    double growthMiB = 0;
    int run = 0;
    for (auto _ : state) {
        const qint64 before = residentBytes();
        bool failed = false;
        const QString key = QStringLiteral("users/bench/transcripts/%1/original.bin").arg(run++);
        // A plain event loop: the UI-stall ticker would keep this thread busy beside the transfer.
        QCoro::waitFor([&]() -> QCoro::Task<void> {
            try {
                co_await OSSMultipartUploadService::uploadFile(*client, path, key);
            } catch (...) {
                failed = true;
            }
        }());
        if (failed)
            state.SkipWithError("the upload failed");
        growthMiB = std::max(growthMiB, double(residentBytes() - before) / (1024.0 * 1024.0));
    }
    state.counters["rss_growth_mib"] = growthMiB;
    state.SetBytesProcessed(state.iterations() * kFileBytes);
}
BENCHMARK(BM_UploadSixtyFourMebibytes)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
