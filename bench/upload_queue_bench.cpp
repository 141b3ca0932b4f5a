// Speed of the background upload queue: 1,000 parts accepted one after another on one entry, each
// published, written as JSON and handed to the persisted-state store, in under 1 s of UI-thread
// time in all (counter ui_ms); and a 64 MiB file uploaded by the holder with 5 parts in flight to
// the storage stand-in on a loopback server of its own thread at 80 MB/s or more
// (bytes_per_second, by the wall clock).

#include "core/api_client/api_client.h"
#include "core/services/oss_service.h"
#include "core/time/clock.h"
#include "core/time/server_clock.h"
#include "features/upload/cubit/background_upload_cubit.h"
#include "shared/repository/transcript_media_repository.h"
#include "shared/repository/transcript_repository.h"
#include "shared/storage/persisted_state_store.h"
#include "support/bench_support.h"
#include "support/oss_storage_fake.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <qcoro/qcorotask.h>

#include <memory>

namespace velmo {

struct BackgroundUploadBenchProbe
{
    static void addEntry(BackgroundUploadCubit &holder, const BackgroundUploadFileInfo &entry)
    {
        holder.emitState(BackgroundUploadState{{entry}});
    }
    static void accept(BackgroundUploadCubit &holder, const QString &id,
                       const BackgroundUploadPartInfo &part)
    {
        holder.appendPart(id, part);
    }
};

} // namespace velmo

namespace {

using namespace velmo;

constexpr qint64 kFileBytes = 64LL * 1024 * 1024;

class BenchSession final : public ApiSessionSource
{
public:
    std::optional<QString> validSessionToken() override { return QStringLiteral("session"); }
    QCoro::Task<void> renewExpiresAt(DateTime) override { co_return; }
};

QCoro::Task<StsToken> giveToken(StsToken token)
{
    co_return token;
}

json::Object mediaRecord()
{
    TranscriptMedia record;
    record.id = 7;
    record.createdAt = DateTime::fromMillisecondsSinceEpoch(1767603600000, true);
    record.updatedAt = record.createdAt;
    return record.toJson();
}

void BM_ThousandAcceptedParts(benchmark::State &state)
{
    SystemClock clock;
    const std::unique_ptr<PersistedStateStore> store = PersistedStateStore::open(QString());
    BackgroundUploadEnvironment environment;
    environment.store = store.get();
    environment.clock = &clock;
    BackgroundUploadCubit holder(std::move(environment));
    double uiMs = 0;
    for (auto _ : state) {
        BackgroundUploadFileInfo entry;
        entry.id = QStringLiteral("entry-1");
        entry.transcriptId = QStringLiteral("7");
        entry.filePath = QStringLiteral("/media/talk.mp4");
        entry.fileName = QStringLiteral("Talk");
        entry.basePath = QStringLiteral("base-7");
        entry.uploadId = QStringLiteral("0004B9894A22E5B1888A1E29F8236E2D");
        BackgroundUploadBenchProbe::addEntry(holder, entry);
        QElapsedTimer timer;
        timer.start();
        for (qint64 n = 1; n <= 1000; ++n) {
            BackgroundUploadBenchProbe::accept(
                holder, entry.id,
                {QStringLiteral("5B3C1A2B6F1C4E7D8A9B0C1D2E3F%1").arg(n, 4, 10, QLatin1Char('0')),
                 QStringLiteral("2026-12-18T04:20:10.123Z"), n, 5'242'880});
        }
        uiMs = std::max(uiMs, double(timer.nsecsElapsed()) / 1e6);
        store->flush();
    }
    state.counters["ui_ms"] = uiMs;
}
BENCHMARK(BM_ThousandAcceptedParts)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_HolderUploadsSixtyFourMebibytes(benchmark::State &state)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("media.mp3"));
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
    const bench::ServerThread storageServer([&](testing::LoopbackHttpServer &routes) {
        routes.setRecordBodies(false);
        routes.setQuickAcks(true);
        storage = std::make_unique<testing::OssStorageFake>(routes, credentials);
        storage->setKeepBodies(false);
    });
    const bench::ServerThread appServer([](testing::LoopbackHttpServer &routes) {
        routes.on("GET", "/transcript-media/transcript/7",
                  {testing::ServerResponse::envelope(mediaRecord())});
        routes.on("PATCH", "/transcript-media/7",
                  {testing::ServerResponse::envelope(mediaRecord())});
    });

    SystemClock clock;
    ServerClock serverClock(clock);
    NetworkStatus networkStatus;
    ApiClientSettings settings;
    settings.baseUrl = appServer.baseUrl();
    settings.session = std::make_shared<BenchSession>();
    settings.clock = &clock;
    settings.serverClock = &serverClock;
    settings.networkStatus = &networkStatus;
    settings.isOffline = [] { return false; };
    ApiClient client(settings);
    TranscriptMediaRepository media(client);
    TranscriptRepository transcripts(client);
    OssClientFactory factory(clock, [] { return QDateTime::currentDateTimeUtc(); });
    StsToken token;
    token.accessKeyId = credentials.accessKeyId;
    token.accessKeySecret = credentials.accessKeySecret;
    token.securityToken = credentials.securityToken;
    token.prefix = QStringLiteral("users/bench");
    token.endpoint = storageServer.baseUrl().toString();
    const std::unique_ptr<PersistedStateStore> store = PersistedStateStore::open(QString());

    BackgroundUploadEnvironment environment;
    environment.store = store.get();
    environment.media = &media;
    environment.transcripts = &transcripts;
    environment.clock = &clock;
    environment.credentials = [token] { return giveToken(token); };
    environment.createClient = [&factory](const StsToken &credentials) {
        return factory.createOssClient(credentials);
    };
    BackgroundUploadCubit holder(std::move(environment));
    holder.bindBackupAccount(QStringLiteral("u1"), {}, {});
    int run = 0;
    for (auto _ : state) {
        QCoro::waitFor(holder.start(QStringLiteral("base-%1").arg(run++), QStringLiteral("Talk"),
                                    path, QStringLiteral("7")));
        const auto entry = holder.fileInfoByTranscript(QStringLiteral("7"));
        if (!entry || entry->status != BackgroundUploadStatus::completed)
            state.SkipWithError("the upload failed");
    }
    state.SetBytesProcessed(state.iterations() * kFileBytes);
}
BENCHMARK(BM_HolderUploadsSixtyFourMebibytes)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
