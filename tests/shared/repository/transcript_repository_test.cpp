// The transcript repository's recent languages against the loopback server: the request, the
// decoded answer, and a failure that is logged and gives nothing.

#include "repository_test_support.h"
#include "shared/repository/transcript_repository.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

namespace velmo {
namespace {

using testing::awaitTask;
using testing::ServerResponse;

class TranscriptRepositoryTest : public testing::RepositoryFixture
{
protected:
    TranscriptRepository repository() const { return TranscriptRepository(*client); }
};

TEST_F(TranscriptRepositoryTest, RecentLanguagesAreReadFromTheData)
{
    server.on("GET", "/transcript/recent-languages",
              {ServerResponse::envelope(json::Object{
                  {"total", 5},
                  {"languages", json::Array{json::Object{{"code", "en"}, {"count", 4}},
                                            json::Object{{"code", "ja"}, {"count", 1}}}}})});
    const std::optional<RecentTranscriptionLanguages> recent =
        awaitTask(repository().getRecentLanguages());
    ASSERT_TRUE(recent.has_value());
    EXPECT_EQ(recent->total, 5);
    ASSERT_EQ(recent->languages.size(), 2);
    EXPECT_EQ(recent->languages[0], (RecentLanguageUsage{QStringLiteral("en"), 4}));
    onlyGet("/transcript/recent-languages");
}

TEST_F(TranscriptRepositoryTest, AFailedRequestIsLoggedAndGivesNothing)
{
    const struct
    {
        const char *name;
        ServerResponse answer;
        QString line;
    } cases[] = {
        {"rejected", testing::rejection("no languages"),
         QStringLiteral("GET /transcript/recent-languages failed: no languages")},
        {"null data", ServerResponse::envelope(json::Value(nullptr)),
         QStringLiteral("GET /transcript/recent-languages failed: 未知错误: ")},
    };
    for (const auto &entry : cases) {
        SCOPED_TRACE(entry.name);
        server.on("GET", "/transcript/recent-languages", {entry.answer});
        testing::LogCapture log;
        EXPECT_EQ(awaitTask(repository().getRecentLanguages()), std::nullopt);
        const QStringList lines = log.linesOf(QStringLiteral("TranscriptRepository"));
        ASSERT_EQ(lines.size(), 1);
        EXPECT_TRUE(lines[0].startsWith(entry.line)) << lines[0].toStdString();
    }
}

} // namespace
} // namespace velmo
