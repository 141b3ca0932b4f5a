// The holder's record in the persisted-state store, the user's choices, the lifecycle and
// closing.

#include "app_config_test_support.h"

#include "features/app_config/app_config.h"
#include "features/app_config/gui_lifecycle_events.h"

#include <QGuiApplication>
#include <QScrollArea>
#include <QScroller>

using namespace std::chrono_literals;
using namespace velmo;
using velmo::testing::AppConfigFixture;
using velmo::testing::languageList;
using velmo::testing::LogCapture;
using velmo::testing::ServerResponse;
using velmo::testing::waitUntil;

namespace {

class AppConfigHolderTest : public AppConfigFixture
{
protected:
    AppConfigHolderTest()
    {
        // A failed flags fetch turns only the analytics switches off, which the records below
        // have off already: creation changes nothing.
        server.on("GET", "/app-version/channel-flags", {ServerResponse::json(500, json::Object{})});
    }
};

AppConfigState earlierRun()
{
    AppConfigState state;
    state.firstLaunch = false;
    state.collectionId = QStringLiteral("c1");
    state.collectionName = QStringLiteral("Podcasts");
    state.starterEpisodeId = 9;
    state.starterEpisodeUserId = QStringLiteral("u1");
    state.hideYoutubeSync = true;
    state.hiddenLinkImportPlatforms = QStringList{QStringLiteral("douyin")};
    state.languageConfig = {state.languageConfig.first()};
    return state;
}

TEST_F(AppConfigHolderTest, AStoredRecordBecomesTheStateAndIsKeptThere)
{
    storeRecord(earlierRun());
    AppConfigCubit &holder = create();
    EXPECT_EQ(holder.state(), earlierRun());
    EXPECT_EQ(storedText(), json::toText(json::Value(earlierRun().toJson())));

    holder.setNotFirstLaunch();
    holder.clearCollection();
    AppConfigState expected = earlierRun();
    expected.collectionId.reset();
    expected.collectionName.reset();
    EXPECT_EQ(holder.state(), expected);
    EXPECT_EQ(AppConfigState::fromJson(json::parse(*storedText())), expected);
}

TEST_F(AppConfigHolderTest, AnUnreadableRecordGivesTheInitialOneWrittenBack)
{
    storeText(R"({"firstLaunch": false, "privacyConsent": "yes"})");
    LogCapture log;
    AppConfigCubit &holder = create();
    EXPECT_EQ(holder.state(), AppConfigState());
    EXPECT_EQ(storedText(), json::toText(json::Value(AppConfigState().toJson())));
    EXPECT_EQ(log.linesOf(QStringLiteral("PersistedStateDiagnostics")).size(), 1)
        << log.lines().join(u'\n').toStdString();
}

TEST_F(AppConfigHolderTest, TheTranscriptionGuideIsClaimedOncePerInstallation)
{
    EXPECT_TRUE(create().claimTranscriptionGuide());
    EXPECT_FALSE(cubit->claimTranscriptionGuide());
    // The next run reads the stored flag.
    EXPECT_FALSE(create().claimTranscriptionGuide());
    EXPECT_TRUE(cubit->state().hasSeenTranscriptionGuide);
}

TEST_F(AppConfigHolderTest, TheUserChoicesChangeTheirFieldsOnly)
{
    AppConfigCubit &holder = create();
    const AppConfigState before = holder.state();

    holder.setPrivacyConsent();
    holder.setStarterEpisodeId(42, std::nullopt);
    holder.setAutoScrollToLastPlayed(false);
    holder.setYoutubeEnhanced(true);
    AppConfigState expected = before;
    expected.privacyConsent = true;
    expected.starterEpisodeId = 42;
    expected.autoScrollToLastPlayed = false;
    expected.youtubeEnhanced = true;
    EXPECT_EQ(holder.state(), expected);

    holder.setStarterEpisodeId(43, QStringLiteral("u2"));
    EXPECT_EQ(holder.state().starterEpisodeUserId, QStringLiteral("u2"));
    holder.clearStarterEpisodeId();
    EXPECT_FALSE(holder.state().starterEpisodeId || holder.state().starterEpisodeUserId);

    // A choice that changes nothing publishes nothing.
    int published = 0;
    QObject::connect(&holder, &CubitBase::stateChanged, [&published] { ++published; });
    holder.setYoutubeEnhanced(true);
    holder.clearCollection();
    EXPECT_EQ(published, 0);
}

TEST_F(AppConfigHolderTest, DesktopShortcutsAreStoredUnlessTheyHaveAProblem)
{
    using Action = DesktopShortcutAction;
    const auto windows = DesktopShortcutPlatform::windows;
    const DesktopShortcutBinding keyQ{0x71};
    const DesktopShortcutBinding left{0x100000302};
    AppConfigCubit &holder = create();

    EXPECT_EQ(holder.setDesktopShortcut(Action::reviewAgain, keyQ, windows), std::nullopt);
    EXPECT_EQ(holder.setDesktopShortcut(Action::replaySentence, std::nullopt, windows),
              std::nullopt);
    DesktopShortcutBindings expected;
    expected.insert(Action::reviewAgain, keyQ);
    expected.insert(Action::replaySentence, std::nullopt);
    EXPECT_EQ(holder.state().desktopShortcutBindings, expected);

    // A reserved or conflicting binding is refused and changes nothing.
    const DesktopShortcutBinding altF4{0x100000804, false, true, false, false};
    const DesktopShortcutProblem reserved{std::nullopt, DesktopShortcutError::reserved};
    const DesktopShortcutProblem conflict{Action::previousSentence, DesktopShortcutError::conflict};
    EXPECT_EQ(holder.validateDesktopShortcut(Action::playPause, altF4, windows), reserved);
    EXPECT_EQ(holder.setDesktopShortcut(Action::playPause, altF4, windows), reserved);
    EXPECT_EQ(holder.setDesktopShortcut(Action::nextSentence, left, windows), conflict);
    EXPECT_EQ(holder.state().desktopShortcutBindings, expected);

    // The default binding takes the entry away; the next run reads what is left.
    EXPECT_EQ(holder.setDesktopShortcut(Action::reviewAgain,
                                        DesktopShortcuts::defaultBinding(Action::reviewAgain),
                                        windows),
              std::nullopt);
    expected.remove(Action::reviewAgain);
    EXPECT_EQ(holder.state().desktopShortcutBindings, expected);
    EXPECT_EQ(create().state().desktopShortcutBindings, expected);
}

TEST_F(AppConfigHolderTest, TheNetworkFlagIsNeverStored)
{
    AppConfigCubit &holder = create();
    goOffline();
    EXPECT_FALSE(holder.state().networkAvailable);
    EXPECT_FALSE(storedText()->contains("networkAvailable"));
    // The next run starts online, whatever this one ended with.
    connectivity.kinds = {ConnectionKind::wifi};
    cubit.reset();
    cubit = std::make_unique<AppConfigCubit>(repository, connectivity, environment());
    EXPECT_TRUE(cubit->state().networkAvailable);
}

TEST_F(AppConfigHolderTest, LifecycleChangesSetTheProcessStateAndResumingRechecks)
{
    AppConfigCubit &holder = create();
    goOffline();
    const qsizetype flagRequests = requestsTo("/app-version/channel-flags");

    lifecycle.report(AppLifecycleState::inactive);
    EXPECT_TRUE(processState.appInBackground());
    EXPECT_EQ(AppVisibility::lifecycleState(), AppLifecycleState::inactive);
    EXPECT_EQ(flushes + timezoneRefreshes + diagnosticsRetries, 0);

    // The connection came back without an event: resuming finds it, trusts it and comes back
    // online, but only the resume's own work runs, not the back-online work.
    connectivity.kinds = {ConnectionKind::ethernet};
    lifecycle.report(AppLifecycleState::resumed);
    EXPECT_FALSE(processState.appInBackground());
    EXPECT_EQ(AppVisibility::lifecycleState(), AppLifecycleState::resumed);
    EXPECT_TRUE(waitUntil([&] { return holder.state().networkAvailable; }));
    EXPECT_FALSE(processState.appOffline());
    EXPECT_FALSE(holder.isOfflinePollRunning());
    EXPECT_EQ(flushes, 1);
    EXPECT_EQ(timezoneRefreshes, 1);
    EXPECT_EQ(diagnosticsRetries, 1);
    settle();
    EXPECT_EQ(requestsTo("/app-version/channel-flags"), flagRequests);
}

TEST_F(AppConfigHolderTest, ClosingStopsTheWaitingFetchThePollAndTheListening)
{
    storeText(R"({"privacyConsent": true})");
    server.on("GET", "/config/learn-language", {ServerResponse::envelope(languageList(3))});
    AppConfigCubit &holder = create();
    holder.getLanguageConfigWithRetry();
    ASSERT_TRUE(holder.isLanguageConfigFetchRunning());
    expectedIdleTimers = 1; // the fetch's first delay
    goOffline();
    ASSERT_TRUE(holder.isOfflinePollRunning());

    holder.close();
    expectedIdleTimers = 0;
    EXPECT_FALSE(holder.isLanguageConfigFetchRunning()) << "the retry delay ended at close";
    EXPECT_EQ(clock.pendingTimers(), 0);
    const AppConfigState closedState = holder.state();
    connectivity.change({ConnectionKind::wifi});
    lifecycle.report(AppLifecycleState::paused);
    networkStatus.reportApiUnreachable();
    clock.advance(60s);
    settle();
    EXPECT_EQ(holder.state(), closedState);
    EXPECT_EQ(requestsTo("/config/learn-language"), 0);
    EXPECT_FALSE(processState.appInBackground());
}

TEST_F(AppConfigHolderTest, DestroyingTheHolderWhileItsWorkWaitsIsQuiet)
{
    // A probe in flight and a language fetch waiting out its first delay.
    storeText(R"({"privacyConsent": true})");
    server.on("GET", "/health", {ServerResponse::held(ServerResponse::json(200, json::Object{}))});
    create().getLanguageConfigWithRetry();
    connectivity.change({ConnectionKind::none});
    ASSERT_TRUE(waitUntil([&] { return requestsTo("/health") == 1; }));

    EXPECT_NO_THROW(cubit.reset());
    server.releaseHeld();
    clock.advance(10s);
    EXPECT_TRUE(waitUntil([&] { return clock.pendingTimers() == 0; }));
    EXPECT_EQ(requestsTo("/config/learn-language"), 0);
    EXPECT_FALSE(processState.appOffline());
}

TEST(AppConfigScrollBehaviorTest, EveryScrollAreaDragsAndBouncesTheApplicationsWay)
{
    const ScrollBehavior behavior = AppConfig::scrollBehavior();
    EXPECT_EQ(behavior.dragDevices.size(), 6);
    EXPECT_EQ(behavior.physics, ScrollPhysics::bouncing);
    EXPECT_EQ(behavior.decelerationRate, ScrollDecelerationRate::normal);

    ScrollBehaviorInstaller installer(behavior);
    qApp->installEventFilter(&installer);
    QScrollArea area;
    area.ensurePolished();
    qApp->removeEventFilter(&installer);

    ASSERT_TRUE(QScroller::hasScroller(area.viewport()));
    const QScrollerProperties properties =
        QScroller::scroller(area.viewport())->scrollerProperties();
    EXPECT_EQ(properties.scrollMetric(QScrollerProperties::VerticalOvershootPolicy)
                  .value<QScrollerProperties::OvershootPolicy>(),
              QScrollerProperties::OvershootWhenScrollable);
    EXPECT_NE(QScroller::grabbedGesture(area.viewport()), Qt::GestureType(0));
}

TEST(GuiAppLifecycleEventsTest, ForwardsTheApplicationStateAsLifecycleStates)
{
    GuiAppLifecycleEvents events;
    QList<AppLifecycleState> seen;
    QObject::connect(&events, &AppLifecycleEvents::lifecycleStateChanged,
                     [&seen](AppLifecycleState state) { seen.append(state); });
    Q_EMIT static_cast<QGuiApplication *>(QCoreApplication::instance())
        ->applicationStateChanged(Qt::ApplicationSuspended);
    EXPECT_EQ(seen, QList<AppLifecycleState>{AppLifecycleState::paused});
    EXPECT_EQ(lifecycleStateFromQt(Qt::ApplicationActive), AppLifecycleState::resumed);
    EXPECT_EQ(lifecycleStateFromQt(Qt::ApplicationInactive), AppLifecycleState::inactive);
    EXPECT_EQ(lifecycleStateFromQt(Qt::ApplicationHidden), AppLifecycleState::hidden);
}

} // namespace
