// The server configuration the holder fetches: the learnable languages with their retries, the
// channel flags, the expression catalog, the recent transcription languages and the selectable
// upload languages.

#include "app_config_test_support.h"

using namespace std::chrono_literals;
using namespace velmo;
using velmo::testing::AppConfigFixture;
using velmo::testing::awaitTask;
using velmo::testing::languageList;
using velmo::testing::LogCapture;
using velmo::testing::ServerResponse;
using velmo::testing::waitUntil;

namespace {

const ServerResponse kFailure = ServerResponse::json(500, json::Object{});

class ConfigFetchesTest : public AppConfigFixture
{
protected:
    // A holder of an earlier run that has the user's consent.
    AppConfigCubit &createWithConsent()
    {
        AppConfigState stored;
        stored.privacyConsent = true;
        storeRecord(stored);
        return create();
    }

    QStringList holderLog() const { return log.linesOf(QStringLiteral("AppConfigCubit")); }

    LogCapture log;
};

TEST_F(ConfigFetchesTest, WithoutConsentNoLanguageOrCatalogRequestIsMade)
{
    AppConfigCubit &holder = create();
    holder.getLanguageConfigWithRetry();
    EXPECT_FALSE(holder.isLanguageConfigFetchRunning());
    awaitTask(holder.fetchExpressionCatalog());
    clock.advance(30s);
    settle();
    EXPECT_EQ(holderLog(), QStringList{QStringLiteral("用户未同意隐私政策，跳过网络请求")});
    EXPECT_EQ(requestsTo("/config/learn-language"), 0);
    EXPECT_EQ(requestsTo("/config/expression-catalog"), 0);
}

TEST_F(ConfigFetchesTest, FailedLanguageFetchesRetryAfterTwoAndFourSecondsThenKeepTheList)
{
    server.on("GET", "/config/learn-language", {kFailure});
    AppConfigCubit &holder = createWithConsent();
    holder.getLanguageConfigWithRetry();
    // A second call while the fetch runs does nothing.
    holder.getLanguageConfigWithRetry();

    clock.advance(1999ms);
    expectedIdleTimers = 1; // the first delay
    settle();
    EXPECT_EQ(requestsTo("/config/learn-language"), 0);
    expectedIdleTimers = 0;
    clock.advance(1ms);
    ASSERT_TRUE(waitUntil([&] { return requestsTo("/config/learn-language") == 1; }));
    advanceWhenDueIn(2s);
    ASSERT_TRUE(waitUntil([&] { return requestsTo("/config/learn-language") == 2; }));
    advanceWhenDueIn(4s);
    ASSERT_TRUE(waitUntil([&] { return !holder.isLanguageConfigFetchRunning(); }));

    EXPECT_EQ(requestsTo("/config/learn-language"), 3);
    EXPECT_EQ(holder.state().languageConfig, builtInLanguageConfigs());
    EXPECT_EQ(clock.pendingTimers(), 0);
    const QString failure = QStringLiteral("Exception: Failed to get language select config");
    EXPECT_EQ(holderLog(), (QStringList{QStringLiteral("获取语言配置失败 (尝试 1/3): ") + failure,
                                        QStringLiteral("获取语言配置失败 (尝试 2/3): ") + failure,
                                        QStringLiteral("获取语言配置失败 (尝试 3/3): ") + failure,
                                        QStringLiteral("获取语言配置失败，使用默认配置")}));
}

TEST_F(ConfigFetchesTest, TheServersListReplacesTheLanguagesWhateverItsLength)
{
    server.on("GET", "/config/learn-language",
              {kFailure, ServerResponse::envelope(languageList(3))});
    AppConfigCubit &holder = createWithConsent();
    holder.getLanguageConfigWithRetry();
    advanceWhenDueIn(2s);
    advanceWhenDueIn(2s);
    ASSERT_TRUE(waitUntil([&] { return !holder.isLanguageConfigFetchRunning(); }));

    ASSERT_EQ(holder.state().languageConfig.size(), 3);
    EXPECT_EQ(holder.state().languageConfig.first().code, QStringLiteral("l0"));
    EXPECT_EQ(AppConfigState::fromJson(json::parse(*storedText())).languageConfig.size(), 3);
    EXPECT_EQ(holderLog().last(), QStringLiteral("成功获取语言配置"));
    // The expression catalog was fetched with the languages.
    EXPECT_EQ(requestsTo("/config/expression-catalog"), 2);
}

TEST_F(ConfigFetchesTest, WhileOfflineTheFetchWaitsForTheNetworkWithoutUsingAttempts)
{
    server.on("GET", "/config/learn-language", {ServerResponse::envelope(languageList(5))});
    AppConfigCubit &holder = createWithConsent();
    goOffline();
    holder.getLanguageConfigWithRetry();
    advanceWhenDueIn(2s);
    ASSERT_TRUE(waitUntil(
        [&] { return holderLog().contains(QStringLiteral("网络不可用，等待网络连接...")); }));
    // The poll keeps failing meanwhile.
    clock.advance(60s);
    settle();
    EXPECT_EQ(requestsTo("/config/learn-language"), 0);
    EXPECT_TRUE(holder.isLanguageConfigFetchRunning());

    connectivity.change({ConnectionKind::wifi});
    ASSERT_TRUE(waitUntil([&] { return holder.state().languageConfig.size() == 5; }));
    EXPECT_EQ(requestsTo("/config/learn-language"), 1);
    EXPECT_FALSE(holderLog().join(u'\n').contains(QStringLiteral("获取语言配置失败")));
}

TEST_F(ConfigFetchesTest, AFailureAfterTheServerReturnedDuringTheRequestIsRepeatedAtOnce)
{
    server.on("GET", "/config/learn-language",
              {ServerResponse::held(kFailure), ServerResponse::envelope(languageList(4))});
    AppConfigCubit &holder = createWithConsent();
    holder.getLanguageConfigWithRetry();
    advanceWhenDueIn(2s);
    ASSERT_TRUE(waitUntil([&] { return server.heldCount() == 1; }));

    // The server goes away and comes back while the request runs.
    server.on("GET", "/health", {kFailure});
    connectivity.change({ConnectionKind::none});
    ASSERT_TRUE(waitUntil([&] { return !holder.state().networkAvailable; }));
    connectivity.change({ConnectionKind::wifi});
    ASSERT_TRUE(holder.state().networkAvailable);

    server.releaseHeld();
    ASSERT_TRUE(waitUntil([&] { return holder.state().languageConfig.size() == 4; }));
    EXPECT_EQ(requestsTo("/config/learn-language"), 2);
    EXPECT_FALSE(holderLog().join(u'\n').contains(QStringLiteral("获取语言配置失败")));
}

AppConfigState withChannelFlags()
{
    AppConfigState state;
    state.hideYoutubeSync = true;
    state.hiddenLinkImportPlatforms = QStringList{QStringLiteral("tiktok")};
    state.hiddenCloudBackupPlatforms = QStringList{QStringLiteral("baidu")};
    state.enablePosthogLifecycleEvents = true;
    state.enablePosthogScreenEvents = true;
    state.enablePosthogRageclickEvents = true;
    state.disableMediaKitAndroidAudiotrack = true;
    return state;
}

TEST_F(ConfigFetchesTest, ConcurrentChannelFlagCallersShareOneRequest)
{
    server.on("GET", "/app-version/channel-flags",
              {ServerResponse::held(ServerResponse::envelope(
                  json::Object{{"hideYoutubeSync", true}, {"enablePosthogScreenEvents", true}}))});
    cubit = std::make_unique<AppConfigCubit>(repository, connectivity, environment());
    ASSERT_TRUE(waitUntil([&] { return server.heldCount() == 1; }));
    QCoro::Task<void> second = cubit->fetchChannelFlags();
    QCoro::Task<void> third = cubit->fetchChannelFlags();
    server.releaseHeld();
    awaitTask(std::move(second));
    awaitTask(std::move(third));

    EXPECT_EQ(requestsTo("/app-version/channel-flags"), 1);
    EXPECT_EQ(cubit->state().hideYoutubeSync, true);
    EXPECT_EQ(cubit->state().enablePosthogScreenEvents, true);
    EXPECT_EQ(cubit->state().enablePosthogLifecycleEvents, false);
}

TEST_F(ConfigFetchesTest, AChannelFlagAnswerLaterThanFiveSecondsTurnsOnlyTheAnalyticsOff)
{
    storeRecord(withChannelFlags());
    server.on("GET", "/app-version/channel-flags",
              {ServerResponse::held(ServerResponse::envelope(json::Object{}))});
    cubit = std::make_unique<AppConfigCubit>(repository, connectivity, environment());
    ASSERT_TRUE(waitUntil([&] { return server.heldCount() == 1; }));
    clock.advance(4999ms);
    EXPECT_EQ(cubit->state(), withChannelFlags());
    clock.advance(1ms);
    ASSERT_TRUE(waitUntil([&] { return !cubit->state().enablePosthogScreenEvents; }));

    AppConfigState expected = withChannelFlags();
    expected.enablePosthogLifecycleEvents.reset();
    expected.enablePosthogScreenEvents.reset();
    expected.enablePosthogRageclickEvents.reset();
    EXPECT_EQ(cubit->state(), expected);
    EXPECT_EQ(holderLog(),
              QStringList{QStringLiteral("拉取渠道功能开关失败: no answer within 0:00:05.000000")});
    server.releaseHeld();
    settle();
    EXPECT_EQ(cubit->state(), expected) << "the late answer is dropped";
}

TEST_F(ConfigFetchesTest, ChannelFlagsReplaceTheStoredOnesAsTheirMembersSay)
{
    struct Case
    {
        const char *name;
        ServerResponse answer;
        AppConfigState expected;
    };
    AppConfigState failed = withChannelFlags();
    failed.enablePosthogLifecycleEvents.reset();
    failed.enablePosthogScreenEvents.reset();
    failed.enablePosthogRageclickEvents.reset();
    AppConfigState empty = withChannelFlags();
    // Without the link-import list it is emptied; without the cloud-backup list it is kept.
    empty.hideYoutubeSync = false;
    empty.hiddenLinkImportPlatforms = QStringList{};
    empty.enablePosthogLifecycleEvents = false;
    empty.enablePosthogScreenEvents = false;
    empty.enablePosthogRageclickEvents = false;
    empty.disableMediaKitAndroidAudiotrack = false;
    AppConfigState full = empty;
    full.hiddenLinkImportPlatforms = QStringList{QStringLiteral("douyin"), QStringLiteral("bili")};
    full.hiddenCloudBackupPlatforms = QStringList{};
    full.enablePosthogRageclickEvents = true;

    const Case cases[] = {
        {"failed request", kFailure, failed},
        {"no data", ServerResponse::envelope(json::Value()), failed},
        {"empty flags", ServerResponse::envelope(json::Object{}), empty},
        {"lists keep their texts",
         ServerResponse::envelope(
             json::Object{{"hiddenLinkImportPlatforms", json::Array{"douyin", 3, nullptr, "bili"}},
                          {"hiddenCloudBackupPlatforms", json::Array{false}},
                          {"enablePosthogRageclickEvents", true}}),
         full},
    };
    for (const Case &entry : cases) {
        SCOPED_TRACE(entry.name);
        storeRecord(withChannelFlags());
        server.on("GET", "/app-version/channel-flags", {entry.answer});
        create();
        EXPECT_EQ(cubit->state(), entry.expected);
    }
}

TEST_F(ConfigFetchesTest, TheExpressionCatalogIsInstalledOnlyWhenOneArrives)
{
    ExpressionCatalog served = ExpressionCatalog::builtIn();
    served.version = 7;
    served.languages.removeLast();
    server.on("GET", "/config/expression-catalog", {kFailure});
    AppConfigCubit &holder = createWithConsent();
    EXPECT_FALSE(holder.state().expressionCatalog.has_value());
    EXPECT_EQ(ExpressionTypeConfig::catalog(), ExpressionCatalog::builtIn());

    server.on("GET", "/config/expression-catalog", {ServerResponse::envelope(served.toJson())});
    awaitTask(holder.fetchExpressionCatalog());
    EXPECT_EQ(holder.state().expressionCatalog, served);
    EXPECT_EQ(ExpressionTypeConfig::catalog(), served);

    // A failure keeps both; the next run installs the stored catalog at once.
    server.on("GET", "/config/expression-catalog", {kFailure});
    awaitTask(holder.fetchExpressionCatalog());
    EXPECT_EQ(ExpressionTypeConfig::catalog(), served);
    ExpressionTypeConfig::setCatalog(ExpressionCatalog::builtIn());
    create();
    EXPECT_EQ(ExpressionTypeConfig::catalog(), served);
}

TEST_F(ConfigFetchesTest, RecentLanguagesAreStoredForTheAccountGivenEvenNone)
{
    server.on(
        "GET", "/transcript/recent-languages",
        {ServerResponse::envelope(json::Object{
             {"total", 5}, {"languages", json::Array{json::Object{{"code", "ja"}, {"count", 4}}}}}),
         kFailure});
    AppConfigCubit &holder = create();
    awaitTask(holder.getRecentTranscriptionLanguages(std::nullopt));
    const RecentTranscriptionLanguages expected{5, {{QStringLiteral("ja"), 4}}};
    EXPECT_EQ(holder.state().recentTranscriptionLanguages, expected);
    EXPECT_FALSE(holder.state().recentLanguagesUserId.has_value());

    // A failure leaves the record as it was.
    awaitTask(holder.getRecentTranscriptionLanguages(QStringLiteral("u9")));
    EXPECT_EQ(holder.state().recentTranscriptionLanguages, expected);
    EXPECT_FALSE(holder.state().recentLanguagesUserId.has_value());
}

TEST_F(ConfigFetchesTest, TheSelectableLanguagesAreReplacedOrKeptWithALoggedFailure)
{
    server.on(
        "GET", "/config/language-select",
        {ServerResponse::envelope(json::Array{json::Object{{"code", "en"}, {"language", "英语"}}}),
         kFailure});
    AppConfigCubit &holder = create();
    awaitTask(holder.getLanguageSelectConfig());
    const QList<LanguageSelectConfig> expected{
        {QStringLiteral("en"), QStringLiteral("英语"), std::nullopt}};
    EXPECT_EQ(holder.state().languageSelectConfig, expected);

    awaitTask(holder.getLanguageSelectConfig());
    EXPECT_EQ(holder.state().languageSelectConfig, expected);
    EXPECT_TRUE(
        log.lines().contains(QStringLiteral("default: Exception: Failed to get language config")))
        << log.lines().join(u'\n').toStdString();
}

} // namespace
