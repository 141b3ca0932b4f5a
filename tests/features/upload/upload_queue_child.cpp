// A process the upload queue tests kill in the middle of an upload:
//   upload_queue_child <store folder> <file> <server address> <storage endpoint>
// uploads the file as transcript 7 ("base-7") with the persisted state in the folder, and prints
// "STORED <n>" each time the entry's stored part list has grown to n parts and is on disk.

#include "core/api_client/api_client.h"
#include "core/services/oss_service.h"
#include "core/time/server_clock.h"
#include "features/upload/cubit/background_upload_cubit.h"
#include "shared/repository/transcript_media_repository.h"
#include "shared/repository/transcript_repository.h"
#include "shared/storage/persisted_state_store.h"

#include <QCoreApplication>
#include <QUrl>

#include <cstdio>

namespace {

class ChildSession final : public velmo::ApiSessionSource
{
public:
    std::optional<QString> validSessionToken() override { return QStringLiteral("session"); }
    QCoro::Task<void> renewExpiresAt(velmo::DateTime) override { co_return; }
};

} // namespace

namespace velmo::upload_child {

QCoro::Task<StsToken> giveToken(StsToken token)
{
    co_return token;
}

} // namespace velmo::upload_child

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() != 5)
        return 2;
    using namespace velmo;
    SystemClock clock;
    ServerClock serverClock(clock);
    NetworkStatus networkStatus;
    ApiClientSettings settings;
    settings.baseUrl = QUrl(arguments[3]);
    settings.session = std::make_shared<ChildSession>();
    settings.clock = &clock;
    settings.serverClock = &serverClock;
    settings.networkStatus = &networkStatus;
    settings.isOffline = [] { return false; };
    ApiClient client(settings);
    TranscriptMediaRepository media(client);
    TranscriptRepository transcripts(client);
    const std::unique_ptr<PersistedStateStore> store = PersistedStateStore::open(arguments[1]);
    OssClientFactory clients(clock, [&clock] { return clock.now(); });

    StsToken token;
    token.accessKeyId = QStringLiteral("test-key-id");
    token.accessKeySecret = QStringLiteral("test-secret");
    token.securityToken = QStringLiteral("test-security-token");
    token.expiration = DateTime::fromMillisecondsSinceEpoch(4102444800000, true);
    token.prefix = QStringLiteral("users/u1");
    token.endpoint = arguments[4];

    BackgroundUploadEnvironment environment;
    environment.store = store.get();
    environment.media = &media;
    environment.transcripts = &transcripts;
    environment.clock = &clock;
    environment.credentials = [token] { return upload_child::giveToken(token); };
    environment.createClient = [&clients](const StsToken &credentials) {
        return clients.createOssClient(credentials);
    };
    BackgroundUploadCubit holder(std::move(environment));
    holder.bindBackupAccount(QStringLiteral("u1"), {}, {});
    qsizetype reported = 0;
    QObject::connect(&holder, &CubitBase::stateChanged, [&] {
        const auto entry = holder.fileInfoByTranscript(QStringLiteral("7"));
        if (!entry || entry->partList.size() <= reported)
            return;
        reported = entry->partList.size();
        store->flush();
        std::printf("STORED %lld\n", static_cast<long long>(reported));
        std::fflush(stdout);
    });
    holder.start(QStringLiteral("base-7"), QStringLiteral("Talk"), arguments[2],
                 QStringLiteral("7")); // Runs until the test ends the process.
    return application.exec();
}
