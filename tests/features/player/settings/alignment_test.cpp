// The place of the full-screen subtitle per account, transcript and screen profile.

#include "settings_test_support.h"

#include <limits>

namespace velmo::testing {
namespace {

class AlignmentTest : public SettingsFixture
{
protected:
    const QString landscape = QStringLiteral("desktop-landscape");
    const QString portrait = QStringLiteral("desktop-portrait");
    const QByteArray positionPath = "/transcript/9/fullscreen-subtitle-position/desktop-landscape";
};

TEST_F(AlignmentTest, NothingIsSavedBeforeALoadAndBadCoordinatesAreIgnored)
{
    auto holder = makeHolder();
    QSignalSpy published(holder.get(), &CubitBase::stateChanged);
    awaitTask(holder->saveFullscreenSubtitleAlignment({0.5, 0.5}, landscape, 9));
    EXPECT_EQ(published.count(), 0);
    EXPECT_TRUE(
        preferences->keys().filter(QStringLiteral("fullscreen_subtitle_position")).isEmpty());

    awaitTask(holder->loadFullscreenSubtitleAlignment(landscape, 9));
    EXPECT_EQ(holder->state().fullscreenSubtitleAlignment, SubtitleAlignment{});
    const FullscreenSubtitleScope scope{landscape, 9, std::nullopt};
    EXPECT_EQ(holder->state().fullscreenSubtitleScope, scope);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    awaitTask(holder->saveFullscreenSubtitleAlignment({nan, 0.5}, landscape, 9));
    awaitTask(holder->saveFullscreenSubtitleAlignment({0.5, inf}, landscape, 9));
    // Another transcript's place was never loaded.
    awaitTask(holder->saveFullscreenSubtitleAlignment({0.5, 0.5}, landscape, 10));
    EXPECT_EQ(holder->state().fullscreenSubtitleAlignment, SubtitleAlignment{});
}

TEST_F(AlignmentTest, SignedOutThePlaceIsHeldToTheRangeAndStaysOnTheDevice)
{
    auto holder = makeHolder();
    awaitTask(holder->loadFullscreenSubtitleAlignment(landscape, 9));
    awaitTask(holder->saveFullscreenSubtitleAlignment({1.7, -0.25}, landscape, 9));
    EXPECT_EQ(holder->state().fullscreenSubtitleAlignment, (SubtitleAlignment{1, -0.25}));
    const std::optional<QString> stored = preferences->getString(
        QStringLiteral("fullscreen_subtitle_position_v2_local_9_desktop-landscape"));
    ASSERT_TRUE(stored);
    EXPECT_EQ(FullscreenSubtitlePosition::fromJson(json::parse(stored->toUtf8())),
              (FullscreenSubtitlePosition{1, -0.25, true}));
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(AlignmentTest, EachProfileKeepsItsOwnPlace)
{
    auto holder = makeHolder();
    awaitTask(holder->loadFullscreenSubtitleAlignment(landscape, 9));
    awaitTask(holder->saveFullscreenSubtitleAlignment({0.3, 0.4}, landscape, 9));
    awaitTask(holder->loadFullscreenSubtitleAlignment(portrait, 9));
    EXPECT_EQ(holder->state().fullscreenSubtitleAlignment, SubtitleAlignment{});
    awaitTask(holder->saveFullscreenSubtitleAlignment({-0.2, 0.9}, portrait, 9));
    // The landscape place was not replaced by the portrait save.
    awaitTask(holder->saveFullscreenSubtitleAlignment({0.0, 0.0}, landscape, 9));
    awaitTask(holder->loadFullscreenSubtitleAlignment(landscape, 9));
    EXPECT_EQ(holder->state().fullscreenSubtitleAlignment, (SubtitleAlignment{0.3, 0.4}));
    awaitTask(holder->loadFullscreenSubtitleAlignment(portrait, 9));
    EXPECT_EQ(holder->state().fullscreenSubtitleAlignment, (SubtitleAlignment{-0.2, 0.9}));
}

TEST_F(AlignmentTest, ASaveDuringALoadWins)
{
    user.signIn(QStringLiteral("u1"));
    server.on(
        "GET", positionPath,
        {ServerResponse::held(ServerResponse::envelope(json::Object{{"x", -0.5}, {"y", 0.25}}))});
    server.on("PUT", positionPath, {ServerResponse::envelope(nullptr)});
    auto holder = makeHolder();
    QCoro::Task<void> load = holder->loadFullscreenSubtitleAlignment(landscape, 9);
    ASSERT_TRUE(waitUntil([&] { return !server.requestsTo(positionPath).isEmpty(); }));
    const FullscreenSubtitleScope scope{landscape, 9, QStringLiteral("u1")};
    ASSERT_EQ(holder->state().fullscreenSubtitleScope, scope);
    QCoro::Task<void> save = holder->saveFullscreenSubtitleAlignment({0.5, 0.5}, landscape, 9);
    EXPECT_EQ(holder->state().fullscreenSubtitleAlignment, (SubtitleAlignment{0.5, 0.5}));
    server.releaseHeld();
    awaitTask(std::move(load));
    awaitTask(std::move(save));
    EXPECT_EQ(holder->state().fullscreenSubtitleAlignment, (SubtitleAlignment{0.5, 0.5}));
    ASSERT_TRUE(waitUntil([&] { return server.requestsTo(positionPath).size() == 2; }));
    EXPECT_EQ(server.requestsTo(positionPath).constLast().body,
              QByteArray(R"({"accountId":"u1","x":0.5,"y":0.5})"));

    // A change of account while a load waits makes it publish nothing.
    server.on("GET", positionPath,
              {ServerResponse::held(ServerResponse::envelope(json::Object{{"x", -1}, {"y", -1}}))});
    QCoro::Task<void> reload = holder->loadFullscreenSubtitleAlignment(landscape, 9);
    ASSERT_TRUE(waitUntil([&] { return server.requestsTo(positionPath).size() == 3; }));
    user.signIn(QStringLiteral("u2"));
    server.releaseHeld();
    awaitTask(std::move(reload));
    EXPECT_EQ(holder->state().fullscreenSubtitleAlignment, (SubtitleAlignment{0.5, 0.5}));
}

} // namespace
} // namespace velmo::testing
