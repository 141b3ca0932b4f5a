// The configuration repository against the loopback server: each operation's request and the
// decoding of its answer, the language lists' failure texts, and the YouTube requests' time limit
// and cancellation on the fake clock.

#include "repository_test_support.h"
#include "shared/repository/config_repository.h"

#include <gtest/gtest.h>

#include <functional>

namespace velmo {
namespace {

using namespace std::chrono_literals;
using testing::awaitTask;
using testing::rejection;
using testing::ServerResponse;

json::Value languageJson(const char *code, const char *language)
{
    return json::Object{
        {"code", code}, {"language", language}, {"languageEn", "English"}, {"countryCode", "us"}};
}

json::Value policyJson(int schemaVersion)
{
    return json::Object{{"schemaVersion", schemaVersion},
                        {"audioClients", json::Array{"ios", "android"}},
                        {"offlineVideoClients", json::Array{"web"}},
                        {"maxDownloadClients", 2},
                        {"blockedStreamTags", json::Array{18}}};
}

class ConfigRepositoryTest : public testing::RepositoryFixture
{
protected:
    ConfigRepository repository() const { return ConfigRepository(*client); }

    // Runs the call while its answer is held until the time limit has passed.
    template<typename T>
    std::optional<T> answeredLate(const QByteArray &path,
                                  std::function<QCoro::Task<std::optional<T>>()> call)
    {
        server.on("GET", path, {ServerResponse::stream("application/json")});
        auto task = call();
        testing::ServerStream *stream = server.waitForStream();
        EXPECT_NE(stream, nullptr);
        advanceWhenDueIn(ConfigRepository::kYoutubeConfigTimeLimit);
        std::optional<T> result = awaitTask(std::move(task));
        // The request still running after the limit is aborted.
        if (stream) {
            EXPECT_TRUE(testing::waitUntil([stream] { return !stream->isOpen(); }, 5000));
        }
        return result;
    }
};

TEST_F(ConfigRepositoryTest, LanguageConfigReadsEveryElement)
{
    server.on("GET", "/config/learn-language",
              {ServerResponse::envelope(
                  json::Array{languageJson("en", "英语"), languageJson("ja", "日语")})});
    const QList<LanguageConfig> languages = awaitTask(repository().getLanguageConfig());
    ASSERT_EQ(languages.size(), 2);
    EXPECT_EQ(languages[0].code, QStringLiteral("en"));
    EXPECT_EQ(languages[1].language, QStringLiteral("日语"));
    onlyGet("/config/learn-language");
}

TEST_F(ConfigRepositoryTest, LanguageSelectConfigReadsEveryElement)
{
    server.on("GET", "/config/language-select",
              {ServerResponse::envelope(json::Array{
                  json::Object{{"code", "zh"}, {"language", "中文"}},
                  json::Object{{"code", "en"}, {"language", "英语"}, {"languageEn", "English"}}})});
    const QList<LanguageSelectConfig> languages = awaitTask(repository().getLanguageSelectConfig());
    ASSERT_EQ(languages.size(), 2);
    EXPECT_EQ(languages[0].languageEn, std::nullopt);
    EXPECT_EQ(languages[1].languageEn, QStringLiteral("English"));
    onlyGet("/config/language-select");
}

TEST_F(ConfigRepositoryTest, TheLanguageListsThrowTheirOwnTextsForEveryFailure)
{
    const struct
    {
        const char *name;
        ServerResponse answer;
    } answers[] = {
        {"null data", ServerResponse::envelope(json::Value(nullptr))},
        {"rejected", rejection()},
        {"not found", ServerResponse::json(404, json::Object{{"message", "missing"}})},
        {"unreadable element", ServerResponse::envelope(json::Array{json::Object{{"code", 1}}})},
        {"not a list", ServerResponse::envelope(json::Object{{"code", "en"}})},
    };
    for (const auto &entry : answers) {
        SCOPED_TRACE(entry.name);
        server.on("GET", "/config/learn-language", {entry.answer});
        server.on("GET", "/config/language-select", {entry.answer});
        try {
            awaitTask(repository().getLanguageConfig());
            ADD_FAILURE() << "getLanguageConfig did not throw";
        } catch (const PlainException &error) {
            EXPECT_EQ(error.message(), QStringLiteral("Failed to get language select config"));
        }
        try {
            awaitTask(repository().getLanguageSelectConfig());
            ADD_FAILURE() << "getLanguageSelectConfig did not throw";
        } catch (const PlainException &error) {
            EXPECT_EQ(error.message(), QStringLiteral("Failed to get language config"));
        }
    }
}

TEST_F(ConfigRepositoryTest, ExpressionCatalogGivesTheRecordOrNothing)
{
    const ExpressionCatalog catalog = ExpressionCatalog::builtIn();
    server.on("GET", "/config/expression-catalog",
              {ServerResponse::envelope(catalog.toJson()), rejection(),
               ServerResponse::envelope(json::Value(nullptr)),
               ServerResponse::envelope(json::Array{1})});
    EXPECT_EQ(awaitTask(repository().getExpressionCatalog()), catalog);
    for (const char *failure : {"rejected", "null data", "unreadable"}) {
        SCOPED_TRACE(failure);
        EXPECT_EQ(awaitTask(repository().getExpressionCatalog()), std::nullopt);
    }
    EXPECT_EQ(server.requestsTo("/config/expression-catalog").size(), 4);
}

TEST_F(ConfigRepositoryTest, LinkImportConfigGivesTheRecordOrNothingEvenWhenCancelled)
{
    server.on("GET", "/config/link-import",
              {ServerResponse::envelope(json::Object{{"importableChannelTypes", json::Array{"yt"}},
                                                     {"configRevision", 7}}),
               ServerResponse::json(400, json::Object{{"message", "bad"}})});
    const std::optional<LinkImportConfig> config = awaitTask(repository().getLinkImportConfig());
    ASSERT_TRUE(config.has_value());
    EXPECT_EQ(config->importableChannelTypes, QStringList{QStringLiteral("yt")});
    EXPECT_EQ(config->configRevision, 7);
    onlyGet("/config/link-import");

    EXPECT_FALSE(awaitTask(repository().getLinkImportConfig()).has_value());

    CancelToken cancelled;
    cancelled.cancel();
    EXPECT_FALSE(awaitTask(repository().getLinkImportConfig(cancelled)).has_value());
}

TEST_F(ConfigRepositoryTest, YoutubeClientsComeFromTheListOfTheirKind)
{
    server.on("GET", "/config/yt-audio-clients",
              {ServerResponse::envelope(json::Array{"ios", "android_vr"})});
    server.on("GET", "/config/yt-clients", {ServerResponse::envelope(json::Array{"web"})});
    EXPECT_EQ(awaitTask(repository().getYoutubeClients(true)),
              (QStringList{QStringLiteral("ios"), QStringLiteral("android_vr")}));
    EXPECT_EQ(awaitTask(repository().getYoutubeClients(false)), QStringList{QStringLiteral("web")});
    onlyGet("/config/yt-audio-clients");
    onlyGet("/config/yt-clients");
}

TEST_F(ConfigRepositoryTest, YoutubeClientsGiveNothingForAnEmptyOrFailedList)
{
    const struct
    {
        const char *name;
        ServerResponse answer;
    } answers[] = {
        {"empty list", ServerResponse::envelope(json::Array{})},
        {"null data", ServerResponse::envelope(json::Value(nullptr))},
        {"a name that is no text", ServerResponse::envelope(json::Array{"ios", 3})},
        {"rejected", rejection()},
    };
    for (const auto &entry : answers) {
        SCOPED_TRACE(entry.name);
        server.on("GET", "/config/yt-clients", {entry.answer});
        EXPECT_EQ(awaitTask(repository().getYoutubeClients(false)), std::nullopt);
    }
}

TEST_F(ConfigRepositoryTest, YoutubeClientsAnsweredAfterTheLimitGiveNothing)
{
    const ConfigRepository config = repository();
    EXPECT_EQ(answeredLate<QStringList>("/config/yt-clients",
                                        [&config] { return config.getYoutubeClients(false); }),
              std::nullopt);
}

TEST_F(ConfigRepositoryTest, DownloadPolicyIsReadWhenItsSchemaIsKnown)
{
    server.on("GET", "/config/youtube-download-policy",
              {ServerResponse::envelope(policyJson(1)), ServerResponse::envelope(policyJson(2))});
    const std::optional<YoutubeDownloadPolicy> policy =
        awaitTask(repository().getYoutubeDownloadPolicy());
    ASSERT_TRUE(policy.has_value());
    EXPECT_EQ(policy->audioClients,
              (QStringList{QStringLiteral("ios"), QStringLiteral("android")}));
    EXPECT_EQ(policy->maxDownloadClients, 2);
    onlyGet("/config/youtube-download-policy");

    EXPECT_FALSE(awaitTask(repository().getYoutubeDownloadPolicy()).has_value());
}

TEST_F(ConfigRepositoryTest, DownloadPolicyAnsweredAfterTheLimitGivesNothing)
{
    const ConfigRepository config = repository();
    const CancelToken caller;
    EXPECT_FALSE(
        answeredLate<YoutubeDownloadPolicy>("/config/youtube-download-policy", [&config, caller] {
            return config.getYoutubeDownloadPolicy(caller);
        }).has_value());
    // The request's own token is cancelled, never the caller's.
    EXPECT_FALSE(caller.isCancelled());
}

TEST_F(ConfigRepositoryTest, DownloadPolicyRethrowsTheCallersCancellation)
{
    // Cancelled before the call: nothing is sent.
    CancelToken early;
    early.cancel();
    EXPECT_THROW(awaitTask(repository().getYoutubeDownloadPolicy(early)), RequestCancelledError);
    EXPECT_TRUE(server.requests().isEmpty());

    // Cancelled while the request runs: the request ends and the cancellation is thrown.
    server.on("GET", "/config/youtube-download-policy",
              {ServerResponse::stream("application/json")});
    CancelToken during;
    auto task = repository().getYoutubeDownloadPolicy(during);
    testing::ServerStream *stream = server.waitForStream();
    ASSERT_NE(stream, nullptr);
    during.cancel();
    EXPECT_THROW(awaitTask(std::move(task)), RequestCancelledError);
    EXPECT_TRUE(testing::waitUntil([stream] { return !stream->isOpen(); }, 5000));
}

} // namespace
} // namespace velmo
