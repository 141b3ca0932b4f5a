// The application root over stores in a temporary folder and the loopback server: start-up wires
// each object to the ones it needs, the static entries reach the root's objects only while it
// lives, and the root's end writes the stores out.

#include "app_root.h"

#include "core/config/constant.h"
#include "features/app/locale_cubit.h"
#include "features/app/theme_mode_cubit.h"
#include "features/app_config/app_config_cubit.h"
#include "features/app_shell/sidebar_cubit.h"
#include "features/audio_player/audio_player_cubit.h"
#include "features/auth/account_state_cleanup.h"
#include "features/auth/auth_cubit.h"
#include "features/notifications/reminder_cubit.h"
#include "features/onboarding/onboarding_cubit.h"
#include "features/player/cubit/player_layout_cubit.h"
#include "features/upload/cubit/background_upload_cubit.h"
#include "features/user/user_cubit.h"
#include "shared/repository/auth_repository.h"
#include "shared/repository/config_repository.h"
#include "shared/repository/helper_repository.h"
#include "shared/repository/transcript_media_repository.h"
#include "shared/repository/transcript_repository.h"
#include "shared/repository/user_repository.h"
#include "shared/storage/import_source_cache.h"
#include "shared/storage/session_storage.h"
#include "shared/sync/outbox_store.h"
#include "support/recording_credential_store.h"
#include "sync_test_support.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <typeindex>
#include <vector>

namespace velmo {
namespace {

using testing::awaitTask;
using testing::LoopbackHttpServer;
using testing::ServerResponse;

class AppRootTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        // What an earlier run left: the signed-in user, a valid session and one queued record.
        stores = std::make_unique<LocalStores>(
            storageDir(), initBoxStoreResilient(storageDir(), std::make_shared<TypeRegistry>()),
            PreferencesStore::open(preferencesFile()),
            std::make_unique<testing::RecordingCredentialStore>(), nullptr);
        awaitTask(SessionStorage(stores->preferences(), stores->secrets(), earlierRunClock)
                      .saveSession(Session{QStringLiteral("s-1"),
                                           DateTime::parse(QStringLiteral("2026-01-01T08:00:00Z")),
                                           DateTime::parse(QStringLiteral("2026-01-01T08:00:00Z")),
                                           DateTime::parse(QStringLiteral("2099-01-01T08:00:00Z")),
                                           QStringLiteral("u1"), QStringLiteral("token-u1")}));
        awaitTask(done(UserStorage(stores->preferences()).saveUserId(QStringLiteral("u1"))));
        std::shared_ptr<OutboxStore> outbox =
            awaitTask(OutboxStore::openForUser(stores->boxes(), QStringLiteral("u1")));
        awaitTask(outbox->write(testing::outboxRecord(
            QStringLiteral("op-1"),
            DateTime::fromQDateTime(QDateTime::currentDateTime().addSecs(-60)))));
    }

    QString storageDir() const { return folder.filePath(QStringLiteral("storage")); }
    QString preferencesFile() const
    {
        return folder.filePath(QStringLiteral("support/preferences.json"));
    }

    // The root's start-up over these stores and the loopback server.
    QCoro::Task<void> start(std::shared_ptr<AppRoot> root)
    {
        ApiClientSettings settings = ApiClientSettings::fromConstants();
        settings.baseUrl = server.baseUrl();
        settings.retryDelays.clear();
        return AppRoot::start(
            std::move(root), [this] { return std::move(stores); }, std::move(settings));
    }

    static QCoro::Task<void> done(QFuture<void> future) { co_await future; }

    QTemporaryDir folder;
    testing::FakeClock earlierRunClock;
    LoopbackHttpServer server;
    std::unique_ptr<LocalStores> stores;
};

// Each static entry, as a check that throws RootNotReadyError while no root is there.
const std::pair<const char *, std::function<void()>> kEntries[] = {
    {"ApiClient::instance()", [] { ApiClient::instance(); }},
    {"serverClock()", [] { serverClock(); }},
    {"PersistedStateDiagnostics::instance()", [] { PersistedStateDiagnostics::instance(); }},
    {"LearningSync", [] { (void)LearningSync::flush(); }},
    {"LearningSync", [] { (void)LearningSync::bindUser(QStringLiteral("u1")); }},
    {"LearningSync", [] { LearningSync::records(QStringLiteral("playProgress")); }},
};

void expectEntriesFail(const char *when)
{
    for (const auto &[entry, use] : kEntries) {
        try {
            use();
            ADD_FAILURE() << entry << " worked " << when;
        } catch (const RootNotReadyError &error) {
            EXPECT_NE(std::string(error.what()).find(entry), std::string::npos) << error.what();
        }
    }
    EXPECT_THROW(Constant::env(), EnvironmentNotInitializedError) << when;
}

TEST_F(AppRootTest, StartUpWiresTheRootsObjectsAndTheStaticEntriesLiveExactlyAsLongAsTheRoot)
{
    expectEntriesFail("before the root");
    // The server's clock is two hours ahead of this computer's.
    const QDateTime serverNow = QDateTime::currentDateTimeUtc().addSecs(2 * 3600);
    server.on(
        "POST", "/play-progress",
        {ServerResponse::envelope(json::Object{{"ok", true}})
             .withHeader("date",
                         QLocale::c()
                             .toString(serverNow, QStringLiteral("ddd, dd MMM yyyy HH:mm:ss 'GMT'"))
                             .toLatin1())});

    auto root = std::make_shared<AppRoot>(Environment::parse("ENV=test\nVERSION=9.9.9\n"),
                                          std::make_unique<SystemTimezoneSource>());
    EXPECT_EQ(Constant::version(), QStringLiteral("9.9.9"));
    EXPECT_LE(std::abs(ImportSourceCache::sessionStartMs() - QDateTime::currentMSecsSinceEpoch()),
              60000);
    EXPECT_EQ(&serverClock(), &root->serverClock());
    EXPECT_EQ(&PersistedStateDiagnostics::instance(), &root->persistedStateDiagnostics());
    EXPECT_THROW(ApiClient::instance(), RootNotReadyError) << "the client comes after the stores";

    awaitTask(start(root));

    EXPECT_EQ(&ApiClient::instance(), &root->apiClient());
    EXPECT_EQ(LearningSync::boundUserId(), QStringLiteral("u1"));
    EXPECT_NO_THROW(root->stores().persistedState());
    EXPECT_TRUE(root->persistedStateDiagnostics().pendingMetrics().has_value());
    // Start-up's flush sends the record left by the earlier run, with the stored session and the
    // environment's version; the answer's date corrects the root's server clock.
    ASSERT_TRUE(
        testing::waitUntil([this] { return !server.requestsTo("/play-progress").isEmpty(); }));
    const testing::RecordedRequest flush = server.requestsTo("/play-progress").first();
    EXPECT_EQ(flush.header("cookie"), QByteArray("session=token-u1"));
    EXPECT_EQ(flush.header("x-app-version"), QByteArray("9.9.9"));
    ASSERT_TRUE(testing::waitUntil(
        [] { return LearningSync::records(QStringLiteral("playProgress")).isEmpty(); }));
    EXPECT_NEAR(double(serverClock().offset().count()), 2 * 3600 * 1000.0, 5000.0);

    // The root page starts the providers. The configuration holder is the first app-wide
    // holder: it keeps its record in the persisted-state store and fetches the channel flags at
    // once; the client reads its offline flag from the root's process state.
    EXPECT_EQ(root->holders().find<AppConfigCubit>(), nullptr);
    root->startProviders();
    ASSERT_NE(root->holders().find<AppConfigCubit>(), nullptr);
    EXPECT_TRUE(root->stores().persistedState().read(QStringLiteral("AppConfigCubit")).has_value());
    // The eager holders in their order.
    EXPECT_EQ(
        root->holders().creationOrder(),
        (std::vector<std::type_index>{
            typeid(AppConfigCubit), typeid(LocaleCubit), typeid(ThemeModeCubit),
            typeid(SidebarCubit), typeid(PlayerLayoutCubit), typeid(OnBoardingCubit),
            typeid(AuthCubit), typeid(ReminderCubit), typeid(UserCubit), typeid(AudioPlayerCubit),
            typeid(BackgroundUploadCubit), typeid(AccountIdentityFollower)}));
    EXPECT_TRUE(root->stores().persistedState().read(QStringLiteral("SidebarCubit")).has_value());
    EXPECT_TRUE(testing::waitUntil(
        [this] { return !server.requestsTo("/app-version/channel-flags").isEmpty(); }));
    EXPECT_FALSE(root->processState().appOffline());

    // What the root's objects were given lands on disk when the root goes.
    UserStorage(root->stores().preferences()).saveUserId(QStringLiteral("u2"));
    root.reset();
    expectEntriesFail("after the root");
    QFile written(preferencesFile());
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_TRUE(written.readAll().contains("\"userId\":\"u2\""));
}

// The root makes a player route's media session over its own services: the YouTube types do not
// open on this build, and the control log is the root's, bound to the stored account.
TEST_F(AppRootTest, MakesMediaSessionsOverItsServices)
{
    auto root = std::make_shared<AppRoot>(Environment::parse("ENV=test\n"),
                                          std::make_unique<SystemTimezoneSource>());
    EXPECT_THROW(root->youtubeExplodeService(), std::logic_error);
    awaitTask(start(root));
    EXPECT_THROW(root->createMediaSession({}, [] { return true; }), std::logic_error);
    root->startProviders();
    EXPECT_EQ(root->playerControlDiagnostics().boundUserId(), QStringLiteral("u1"));
    // One YouTube stream service for the run.
    EXPECT_EQ(&root->youtubeExplodeService(), &root->youtubeExplodeService());

    std::unique_ptr<RuvuzizUviruvCubit> session =
        root->createMediaSession([](TPlayerAdapter &) { return 1.0; }, [] { return true; });
    awaitTask(session->initialize(RuvuzizUviruvAdapterType::youtubeMediaKit,
                                  QStringLiteral("dQw4w9WgXcQ")));
    ASSERT_TRUE(std::holds_alternative<RuvuzizUviruvErrorState>(session->state()));
    EXPECT_EQ(std::get<RuvuzizUviruvErrorState>(session->state()).error,
              QStringLiteral("MEDIA_PLAYER_INIT_FAILED"));
    awaitTask(session->play());
    const auto report = root->playerControlDiagnostics().snapshot();
    ASSERT_TRUE(report);
    EXPECT_EQ(awaitTask(root->playerControlDiagnostics().submit(*report)), std::nullopt)
        << "nothing is sent before crash reports are allowed";
    awaitTask(session->closeSession());
}

// The repositories the eager holders do not use wait for their first lookup, which builds the
// one instance every later lookup gets; a first run's on-boarding takes its native language from
// the stored interface language.
class AppRootProvidersTest
    : public AppRootTest,
      public ::testing::WithParamInterface<std::pair<const char *, const char *>>
{};

TEST_P(AppRootProvidersTest, BuildLazyEntriesOnceOnFirstLookupAndSeedOnBoardingFromTheLocale)
{
    const auto [stored, nativeLanguage] = GetParam();
    awaitTask(done(stores->preferences().setString(QStringLiteral("app_locale"),
                                                   QString::fromLatin1(stored))));
    auto root = std::make_shared<AppRoot>(Environment::parse("ENV=test\n"),
                                          std::make_unique<SystemTimezoneSource>());
    awaitTask(start(root));
    root->startProviders();

    EXPECT_EQ(root->holders().get<OnBoardingCubit>().state().nativeLanguage,
              QString::fromLatin1(nativeLanguage));
    ProviderScope &repositories = root->repositories();
    EXPECT_NE(repositories.find<ConfigRepository>(), nullptr);
    // The account holders built theirs, the upload queue the transcript repositories.
    EXPECT_NE(repositories.find<AuthRepository>(), nullptr);
    EXPECT_NE(repositories.find<UserRepository>(), nullptr);
    EXPECT_NE(repositories.find<TranscriptRepository>(), nullptr);
    EXPECT_NE(repositories.find<TranscriptMediaRepository>(), nullptr);
    EXPECT_EQ(repositories.find<HelperRepository>(), nullptr);
    HelperRepository &first = root->holders().get<HelperRepository>();
    EXPECT_EQ(&root->holders().get<HelperRepository>(), &first);
    EXPECT_EQ(repositories.find<HelperRepository>(), &first);
}

INSTANTIATE_TEST_SUITE_P(StoredLocales, AppRootProvidersTest,
                         ::testing::Values(std::pair{"zh_Hant_TW", "zh-Hant-TW"},
                                           std::pair{"zh_CN", "zh"}, std::pair{"en", "zh"}));

TEST_F(AppRootTest, StartUpStopsQuietlyWhenTheRootGoesWhileItWaits)
{
    auto root = std::make_shared<AppRoot>(Environment::parse("ENV=test\n"),
                                          std::make_unique<SystemTimezoneSource>());
    QCoro::Task<void> starting = start(root);
    root.reset();
    EXPECT_NO_THROW(awaitTask(std::move(starting)));
    expectEntriesFail("after the root");
    EXPECT_TRUE(server.requests().isEmpty());
}

} // namespace
} // namespace velmo
