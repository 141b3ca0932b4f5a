// The channel flags against the loopback server: the record as the server sends it, the
// repository giving nothing on a failure, and the shared fetch with its 5 s limit on the fake
// clock.

#include "repository_test_support.h"
#include "shared/repository/channel_flags_fetch.h"
#include "shared/repository/version_repository.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

namespace velmo {
namespace {

using namespace std::chrono_literals;
using testing::awaitTask;
using testing::ServerResponse;

// The logger of the holder that owns the fetch.
const QLoggingCategory &holderLog()
{
    static const QLoggingCategory category("AppConfigCubit");
    return category;
}

json::Value flagsJson()
{
    return json::Object{
        {"hiddenCloudBackupPlatforms", json::Array{"baidu", 7, nullptr, "onedrive"}},
        {"hideYoutubeSync", true},
        {"hiddenLinkImportPlatforms", json::Array{json::Object{}, "douyin"}},
        {"enablePosthogLifecycleEvents", true},
        {"enablePosthogScreenEvents", false},
        {"enablePosthogRageclickEvents", true},
        {"disableMediaKitAndroidAudiotrack", true}};
}

ChannelFlags expectedFlags()
{
    ChannelFlags flags;
    flags.hiddenCloudBackupPlatforms =
        QStringList{QStringLiteral("baidu"), QStringLiteral("onedrive")};
    flags.hideYoutubeSync = true;
    flags.hiddenLinkImportPlatforms = {QStringLiteral("douyin")};
    flags.enablePosthogLifecycleEvents = true;
    flags.enablePosthogRageclickEvents = true;
    flags.disableMediaKitAndroidAudiotrack = true;
    return flags;
}

class ChannelFlagsTest : public testing::RepositoryFixture
{
protected:
    VersionRepository repository() const { return VersionRepository(*client); }
};

TEST_F(ChannelFlagsTest, FlagsKeepOnlyTheTextElementsOfTheirLists)
{
    server.on("GET", "/app-version/channel-flags", {ServerResponse::envelope(flagsJson())});
    EXPECT_EQ(awaitTask(repository().getChannelFlags()), expectedFlags());
    onlyGet("/app-version/channel-flags");
}

TEST_F(ChannelFlagsTest, MissingOrNullMembersTakeTheirDefaults)
{
    const ChannelFlags defaults;
    for (const json::Value &data :
         {json::Value(json::Object{}),
          json::Value(json::Object{{"hiddenCloudBackupPlatforms", nullptr},
                                   {"hideYoutubeSync", nullptr},
                                   {"hiddenLinkImportPlatforms", nullptr},
                                   {"enablePosthogScreenEvents", nullptr}})}) {
        SCOPED_TRACE(json::toText(data).toStdString());
        const ChannelFlags flags = ChannelFlags::fromJson(data);
        EXPECT_EQ(flags, defaults);
        EXPECT_EQ(flags.hiddenCloudBackupPlatforms, std::nullopt);
        EXPECT_TRUE(flags.hiddenLinkImportPlatforms.isEmpty());
    }
    // An empty list is a list, not none.
    EXPECT_EQ(ChannelFlags::fromJson(json::Object{{"hiddenCloudBackupPlatforms", json::Array{}}})
                  .hiddenCloudBackupPlatforms,
              QStringList());
}

TEST_F(ChannelFlagsTest, TheRecordRoundTripsThroughItsJson)
{
    for (const ChannelFlags &flags : {ChannelFlags(), expectedFlags()})
        EXPECT_EQ(ChannelFlags::fromJson(flags.toJson()), flags);
    EXPECT_EQ(
        json::toText(ChannelFlags().toJson()),
        QByteArray(R"({"hiddenCloudBackupPlatforms":null,"hideYoutubeSync":false,)"
                   R"("hiddenLinkImportPlatforms":[],"enablePosthogLifecycleEvents":false,)"
                   R"("enablePosthogScreenEvents":false,"enablePosthogRageclickEvents":false,)"
                   R"("disableMediaKitAndroidAudiotrack":false})"));
}

TEST_F(ChannelFlagsTest, AnyFailureGivesNothing)
{
    const struct
    {
        const char *name;
        ServerResponse answer;
    } answers[] = {
        {"rejected", testing::rejection()},
        {"not found", ServerResponse::json(404, json::Object{{"message", "missing"}})},
        {"null data", ServerResponse::envelope(json::Value(nullptr))},
        {"a switch that is no boolean",
         ServerResponse::envelope(json::Object{{"hideYoutubeSync", "yes"}})},
        {"a list that is no list",
         ServerResponse::envelope(json::Object{{"hiddenLinkImportPlatforms", "douyin"}})},
    };
    for (const auto &entry : answers) {
        SCOPED_TRACE(entry.name);
        server.on("GET", "/app-version/channel-flags", {entry.answer});
        EXPECT_EQ(awaitTask(repository().getChannelFlags()), std::nullopt);
    }
}

class ChannelFlagsFetchTest : public ChannelFlagsTest
{
protected:
    void SetUp() override
    {
        ChannelFlagsTest::SetUp();
        fetch.emplace(VersionRepository(*client), holderLog());
    }

    std::optional<ChannelFlagsFetch> fetch;
};

TEST_F(ChannelFlagsFetchTest, CallersWhileAFetchRunsShareOneRequest)
{
    server.on("GET", "/app-version/channel-flags",
              {ServerResponse::held(ServerResponse::envelope(flagsJson()))});
    auto first = fetch->fetch();
    auto second = fetch->fetch();
    ASSERT_TRUE(server.waitForRequests(1));
    EXPECT_TRUE(fetch->isInFlight());
    EXPECT_EQ(server.releaseHeld(), 1);
    EXPECT_EQ(awaitTask(std::move(first)), expectedFlags());
    EXPECT_EQ(awaitTask(std::move(second)), expectedFlags());
    EXPECT_EQ(server.requestsTo("/app-version/channel-flags").size(), 1);
    EXPECT_FALSE(fetch->isInFlight());

    // A settled fetch is not reused.
    server.on("GET", "/app-version/channel-flags", {ServerResponse::envelope(json::Object{})});
    EXPECT_EQ(awaitTask(fetch->fetch()), ChannelFlags());
    EXPECT_EQ(server.requestsTo("/app-version/channel-flags").size(), 2);
}

TEST_F(ChannelFlagsFetchTest, AnAnswerLaterThanTheLimitIsAFailure)
{
    server.on("GET", "/app-version/channel-flags",
              {ServerResponse::held(ServerResponse::envelope(flagsJson()))});
    testing::LogCapture log;
    auto first = fetch->fetch();
    auto second = fetch->fetch();
    ASSERT_TRUE(server.waitForRequests(1));
    advanceWhenDueIn(ChannelFlagsFetch::kTimeLimit);
    EXPECT_EQ(awaitTask(std::move(first)), std::nullopt);
    EXPECT_EQ(awaitTask(std::move(second)), std::nullopt);
    // One line for the one shared fetch.
    EXPECT_EQ(log.linesOf(QStringLiteral("AppConfigCubit")),
              QStringList{QStringLiteral("拉取渠道功能开关失败: no answer within 0:00:05.000000")});

    // The late answer changes nothing.
    server.releaseHeld();
    EXPECT_FALSE(fetch->isInFlight());
}

TEST_F(ChannelFlagsFetchTest, AnAnswerJustInsideTheLimitCounts)
{
    server.on("GET", "/app-version/channel-flags",
              {ServerResponse::held(ServerResponse::envelope(flagsJson()))});
    testing::LogCapture log;
    auto task = fetch->fetch();
    ASSERT_TRUE(server.waitForRequests(1));
    ASSERT_TRUE(testing::waitUntil(
        [this] { return clock.nextTimerDueIn() == ChannelFlagsFetch::kTimeLimit; }, 5000));
    clock.advance(ChannelFlagsFetch::kTimeLimit - 1ms);
    server.releaseHeld();
    EXPECT_EQ(awaitTask(std::move(task)), expectedFlags());
    EXPECT_TRUE(log.linesOf(QStringLiteral("AppConfigCubit")).isEmpty());
}

TEST_F(ChannelFlagsFetchTest, AFailedRequestGivesNothingWithoutALine)
{
    server.on("GET", "/app-version/channel-flags", {testing::rejection()});
    testing::LogCapture log;
    EXPECT_EQ(awaitTask(fetch->fetch()), std::nullopt);
    EXPECT_TRUE(log.linesOf(QStringLiteral("AppConfigCubit")).isEmpty());
}

} // namespace
} // namespace velmo
