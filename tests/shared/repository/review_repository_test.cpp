// The review, practice, media and expression repositories against the loopback server: the
// review scope's query parameters, today's queue and its scope check, the practice operations'
// fixed codes, and the expression highlights by sentence.

#include "repository_test_support.h"
#include "session_store_support.h"
#include "shared/repository/expression_repository.h"
#include "shared/repository/review_repository.h"
#include "shared/repository/transcript_media_repository.h"
#include "shared/repository/transcript_practice_repository.h"

#include <gtest/gtest.h>

namespace velmo {
namespace {

using testing::awaitTask;
using testing::plainMessage;
using testing::RecordedRequest;
using testing::sampleTime;
using testing::ServerResponse;
using testing::WireRequest;

ReviewItem sampleItem(qint64 id)
{
    ReviewItem item;
    item.id = id;
    item.userId = QStringLiteral("u1");
    item.lang = QStringLiteral("en");
    item.normalizedText = QStringLiteral("run");
    item.displayText = QStringLiteral("run");
    item.dueAt = sampleTime();
    item.createdAt = sampleTime();
    item.updatedAt = sampleTime();
    return item;
}

ReviewScope taggedScope()
{
    ReviewScope scope;
    scope.tagIds = {3, 5};
    scope.tagMatch = ReviewTagMatch::all;
    scope.untagged = ReviewUntagged::exclude;
    return scope;
}

// Today's queue as the server sends it, echoing `scope` when given.
json::Object queueData(const std::optional<json::Object> &scope)
{
    json::Object data{{"dueItems", json::Array{sampleItem(1).toJson()}},
                      {"newItems", json::Array{sampleItem(2).toJson()}},
                      {"summary", ReviewQueueSummary{4, 2}.toJson()}};
    if (scope)
        data["scope"] = *scope;
    return data;
}

json::Object withSentenceTags(json::Object scope)
{
    scope["sentenceTags"] = true;
    return scope;
}

ExpressionHighlight sampleHighlight()
{
    ExpressionHighlight highlight;
    highlight.text = QStringLiteral("give up");
    highlight.end = 7;
    highlight.type = QStringLiteral("phrasal_verb");
    return highlight;
}

class ReviewRepositoryTest : public testing::RepositoryFixture
{
protected:
    ReviewRepository review() const { return ReviewRepository(*client); }
    TranscriptPracticeRepository practice()
    {
        return TranscriptPracticeRepository(*client, sessions.storage(), serverClockInstance);
    }
    TranscriptMediaRepository media() const { return TranscriptMediaRepository(*client); }
    ExpressionRepository expressions() const { return ExpressionRepository(*client); }

    testing::TestSessionStore sessions{clock};
};

TEST_F(ReviewRepositoryTest, ScopesBecomeQueryParametersInOrder)
{
    ReviewScope full;
    full.languages = {QStringLiteral("en"), QStringLiteral("ja")};
    full.tagIds = {3};
    full.itemTypes = {ReviewItemType::word, ReviewItemType::sentence};
    full.excludedTagIds = {8, 9};
    full.untagged = ReviewUntagged::include;
    full.levels = {QStringLiteral("A1")};
    full.excludedLevels = {QStringLiteral("C2")};
    full.examTags = {QStringLiteral("toefl")};
    full.examTagMatch = ReviewTagMatch::all;
    full.excludedExamTags = {QStringLiteral("gre")};
    ReviewScope untaggedOnly;
    untaggedOnly.untagged = ReviewUntagged::include;
    const struct
    {
        const char *name;
        ReviewScope scope;
        QByteArray query;
    } cases[] = {
        {"no filter", ReviewScope(),
         "calendarMode=recorded&includeSentences=1&scopeVersion=1&languages=&tagIds="},
        {"tags", taggedScope(),
         "calendarMode=recorded&includeSentences=1&scopeVersion=1&languages=&tagIds=3%2C5&"
         "tagMatch=all&untagged=exclude&sentenceTags=1"},
        {"untagged only", untaggedOnly,
         "calendarMode=recorded&includeSentences=1&scopeVersion=1&languages=&tagIds=&"
         "untagged=include&sentenceTags=1"},
        {"every filter", full,
         "calendarMode=recorded&includeSentences=1&scopeVersion=1&languages=en%2Cja&tagIds=3&"
         "itemTypes=word%2Csentence&excludedTagIds=8%2C9&untagged=include&levels=A1&"
         "excludedLevels=C2&examTags=toefl&examTagMatch=all&excludedExamTags=gre&sentenceTags=1"},
    };
    server.on("GET", "/review/items/today", {testing::rejection()});
    for (const auto &entry : cases) {
        SCOPED_TRACE(entry.name);
        EXPECT_THROW(awaitTask(review().getTodayQueue(entry.scope)), PlainException);
        EXPECT_EQ(server.requests().last().target, "/review/items/today?" + entry.query);
    }
}

TEST_F(ReviewRepositoryTest, StatsAndProfileAreReadOrThrow)
{
    ReviewStats stats;
    stats.streak = 3;
    ReviewProfile profile;
    profile.dailyNewLimit = 10;
    server.on("GET", "/review/stats",
              {ServerResponse::envelope(stats.toJson()), testing::rejection("stats down"),
               ServerResponse::json(200, json::Object{{"success", false}, {"message", ""}})});
    server.on("GET", "/review/profile",
              {ServerResponse::envelope(profile.toJson()),
               ServerResponse::json(200, json::Object{{"success", false}, {"message", ""}}),
               ServerResponse::envelope(nullptr)});
    EXPECT_EQ(awaitTask(review().getStats()), stats);
    EXPECT_EQ(server.requests().last().target,
              QByteArray("/review/stats?calendarMode=recorded&includeSentences=1"));
    EXPECT_EQ(plainMessage([&] { awaitTask(review().getStats()); }), QStringLiteral("stats down"));
    EXPECT_EQ(plainMessage([&] { awaitTask(review().getStats()); }),
              QStringLiteral("Failed to get review stats"));
    EXPECT_EQ(awaitTask(review().getProfile()), profile);
    onlyGet("/review/profile");
    EXPECT_EQ(plainMessage([&] { awaitTask(review().getProfile()); }),
              QStringLiteral("Failed to get profile"));
    EXPECT_TRUE(plainMessage([&] {
                    awaitTask(review().getProfile());
                }).startsWith(QStringLiteral("未知错误: ")));
}

TEST_F(ReviewRepositoryTest, TodaysQueueIsHandedOutForTheEchoedScope)
{
    server.on("GET", "/review/items/today",
              {ServerResponse::envelope(queueData(ReviewScope().toJson())),
               ServerResponse::envelope(queueData(withSentenceTags(taggedScope().toJson())))});
    const ReviewTodayQueue queue = awaitTask(review().getTodayQueue(ReviewScope()));
    EXPECT_EQ(queue.dueItems, QList<ReviewItem>{sampleItem(1)});
    EXPECT_EQ(queue.newItems, QList<ReviewItem>{sampleItem(2)});
    EXPECT_EQ(queue.summary, (ReviewQueueSummary{4, 2}));
    EXPECT_EQ(queue.scope, ReviewScope());
    EXPECT_EQ(awaitTask(review().getTodayQueue(taggedScope())).scope, taggedScope());
}

TEST_F(ReviewRepositoryTest, TodaysQueueForAnotherScopeIsRefused)
{
    ReviewScope oneLevel;
    oneLevel.levels = {QStringLiteral("A1")};
    ReviewScope otherLevel = oneLevel;
    otherLevel.levels = {QStringLiteral("A2")};
    const struct
    {
        const char *name;
        ReviewScope requested;
        json::Object data;
    } cases[] = {
        {"one level differs", oneLevel, queueData(otherLevel.toJson())},
        {"tag conditions without sentence tags", taggedScope(), queueData(taggedScope().toJson())},
        {"sentence tags not true", taggedScope(), queueData([] {
             json::Object scope = taggedScope().toJson();
             scope["sentenceTags"] = "true";
             return scope;
         }())},
        {"no scope", ReviewScope(), queueData(std::nullopt)},
        {"no scope for tags", taggedScope(), queueData(std::nullopt)},
    };
    for (const auto &entry : cases) {
        SCOPED_TRACE(entry.name);
        server.on("GET", "/review/items/today", {ServerResponse::envelope(entry.data)});
        EXPECT_EQ(plainMessage([&] { awaitTask(review().getTodayQueue(entry.requested)); }),
                  QStringLiteral("REVIEW_SCOPE_UNSUPPORTED"));
    }
}

TEST_F(ReviewRepositoryTest, AnUnreadableQueueThrowsAnUnknownFailure)
{
    json::Object noSummary = queueData(ReviewScope().toJson());
    noSummary.erase("summary");
    json::Object dueNoList = queueData(ReviewScope().toJson());
    dueNoList["dueItems"] = json::Object{};
    for (const json::Object &data : {noSummary, dueNoList}) {
        server.on("GET", "/review/items/today", {ServerResponse::envelope(data)});
        EXPECT_TRUE(plainMessage([&] {
                        awaitTask(review().getTodayQueue(ReviewScope()));
                    }).startsWith(QStringLiteral("未知错误: ")));
    }
    server.on("GET", "/review/items/today",
              {ServerResponse::json(200, json::Object{{"success", false}, {"message", ""}})});
    EXPECT_EQ(plainMessage([&] { awaitTask(review().getTodayQueue(ReviewScope())); }),
              QStringLiteral("Failed to get today queue"));
}

TEST_F(ReviewRepositoryTest, PracticeAndMediaCallsSendTheirRequests)
{
    PracticeResumeCursor cursor;
    cursor.practiceActive = true;
    cursor.segmentId = 8;
    PracticeProgress progress;
    progress.transcriptSegmentId = 8;
    testing::expectRequests(
        server,
        {
            {"save resume", [&] { awaitTask(practice().saveResume(42, cursor)); },
             WireRequest{"PUT", "/transcript-practice/resume/42",
                         json::toText(json::Value(cursor.toJson()))}},
            {"resume", [&] { EXPECT_EQ(awaitTask(practice().getResume(42)), cursor); },
             WireRequest{"GET", "/transcript-practice/resume/42", ""}},
            {"progress",
             [&] {
                 EXPECT_EQ(awaitTask(practice().updatePracticeProgress(
                               8, json::Object{{"currentStep", "WATCH_WITHOUT_SUBTITLE"}})),
                           progress);
             },
             WireRequest{"PATCH", "/transcript-practice/8/progress",
                         R"({"currentStep":"WATCH_WITHOUT_SUBTITLE"})"}},
            {"media", [&] { awaitTask(media().fetchByTranscriptId(42)); },
             WireRequest{"GET", "/transcript-media/transcript/42", ""}},
            {"expressions", [&] { awaitTask(expressions().loadAll(42)); },
             WireRequest{"GET", "/transcript/42/expressions?expressionCatalogVersion=1", ""}},
        },
        [&](const RecordedRequest &request) {
            if (request.path() == "/transcript-practice/resume/42")
                return ServerResponse::envelope(cursor.toJson());
            if (request.path() == "/transcript-practice/8/progress")
                return ServerResponse::envelope(progress.toJson());
            return ServerResponse::envelope(nullptr);
        });
}

TEST_F(ReviewRepositoryTest, NoDataGivesNothing)
{
    server.setFallback([](const RecordedRequest &) { return ServerResponse::envelope(nullptr); });
    EXPECT_EQ(awaitTask(practice().getResume(42)), std::nullopt);
    EXPECT_EQ(awaitTask(practice().updatePracticeProgress(8, {})), std::nullopt);
    EXPECT_EQ(awaitTask(media().fetchByTranscriptId(42)), std::nullopt);
    EXPECT_TRUE(awaitTask(expressions().loadAll(42)).isEmpty());
}

TEST_F(ReviewRepositoryTest, PracticeFailuresThrowFixedCodes)
{
    server.setFallback([](const RecordedRequest &) {
        return ServerResponse::json(400, json::Object{{"message", "segment locked"}});
    });
    EXPECT_EQ(plainMessage([&] { awaitTask(practice().saveResume(42, {})); }),
              QStringLiteral("FAILED_TO_SAVE_PRACTICE_RESUME"));
    EXPECT_EQ(plainMessage([&] { awaitTask(practice().getResume(42)); }),
              QStringLiteral("FAILED_TO_GET_PRACTICE_RESUME"));
    EXPECT_EQ(plainMessage([&] { awaitTask(practice().updatePracticeProgress(8, {})); }),
              QStringLiteral("FAILED_TO_UPDATE_PRACTICE_PROGRESS"));
    EXPECT_EQ(plainMessage([&] { awaitTask(media().fetchByTranscriptId(42)); }),
              QStringLiteral("segment locked"));
}

TEST_F(ReviewRepositoryTest, MediaIsReadOrThrowsItsFallback)
{
    TranscriptMedia record;
    record.id = 3;
    record.createdAt = sampleTime();
    record.updatedAt = sampleTime();
    server.on("GET", "/transcript-media/transcript/42",
              {ServerResponse::envelope(record.toJson()),
               ServerResponse::json(200, json::Object{{"success", false}, {"message", ""}})});
    EXPECT_EQ(awaitTask(media().fetchByTranscriptId(42)), record);
    EXPECT_EQ(plainMessage([&] { awaitTask(media().fetchByTranscriptId(42)); }),
              QStringLiteral("Failed to fetch transcript media"));
}

TEST_F(ReviewRepositoryTest, ExpressionsAreKeptBySentenceId)
{
    const json::Value highlights = json::Array{sampleHighlight().toJson()};
    const struct
    {
        const char *name;
        ServerResponse answer;
        QList<std::pair<qint64, QList<ExpressionHighlight>>> expected;
    } cases[] = {
        {"numbered and lettered members",
         ServerResponse::envelope(
             json::Object{{"expressions", json::Object{{"12", highlights}, {"abc", highlights}}}}),
         {{12, {sampleHighlight()}}}},
        {"members in server order",
         ServerResponse::envelope(
             json::Object{{"expressions", json::Object{{"30", highlights}, {"4", json::Array{}}}}}),
         {{30, {sampleHighlight()}}, {4, {}}}},
        {"no expressions", ServerResponse::envelope(json::Object{}), {}},
        {"a member that is no list",
         ServerResponse::envelope(
             json::Object{{"expressions", json::Object{{"12", highlights}, {"13", "x"}}}}),
         {}},
        {"rejected", testing::rejection(), {}},
    };
    for (const auto &entry : cases) {
        SCOPED_TRACE(entry.name);
        server.on("GET", "/transcript/42/expressions", {entry.answer});
        const ExpressionHighlightMap map = awaitTask(expressions().loadAll(42));
        EXPECT_EQ(map.entries(), entry.expected);
    }
}

TEST_F(ReviewRepositoryTest, ItemOperationsSendTheirRequests)
{
    const ReviewResult graded{sampleItem(5), QStringLiteral("2026-01-06"), QStringLiteral("review"),
                              3};
    ReviewExercise exercise;
    exercise.question = QStringLiteral("I ___ home");
    exercise.options = {QStringLiteral("ran"), QStringLiteral("run")};
    ReviewProfile profile;
    profile.wordCardFront = ReviewWordCardFront::meaning;
    using Changes = ReviewRepository::ProfileChanges;
    testing::expectRequests(
        server,
        {
            {"item", [&] { EXPECT_EQ(awaitTask(review().getItem(5)), sampleItem(5)); },
             WireRequest{"GET", "/review/items/5", ""}},
            {"grade without mode",
             [&] {
                 EXPECT_EQ(awaitTask(review().submitReview(5, QStringLiteral("good"))), graded);
             },
             WireRequest{"POST", "/review/items/5/review", R"({"rating":"good"})"}},
            {"grade in a free review",
             [&] {
                 awaitTask(
                     review().submitReview(5, QStringLiteral("hard"), QStringLiteral("free")));
             },
             WireRequest{"POST", "/review/items/5/review", R"({"rating":"hard","mode":"free"})"}},
            {"exercise", [&] { EXPECT_EQ(awaitTask(review().getExercise(5)), exercise); },
             WireRequest{"POST", "/review/items/5/exercises", ""}},
            {"definition",
             [&] {
                 EXPECT_EQ(awaitTask(review().completeEnglishDefinition(5)),
                           (EnglishDefinitionCompletion{QStringLiteral("to move fast"),
                                                        QStringLiteral("I run."),
                                                        QStringLiteral("run")}));
             },
             WireRequest{"POST", "/review/items/5/english-definition", ""}},
            {"word card front only",
             [&] {
                 Changes changes;
                 changes.wordCardFront = ReviewWordCardFront::meaning;
                 EXPECT_EQ(awaitTask(review().updateProfile(changes)), profile);
             },
             WireRequest{"PATCH", "/review/profile", R"({"wordCardFront":"meaning"})"}},
            {"no change", [&] { awaitTask(review().updateProfile(Changes())); },
             WireRequest{"PATCH", "/review/profile", "{}"}},
            {"every setting",
             [&] {
                 awaitTask(
                     review().updateProfile(Changes{10, 80, ReviewSentenceCardFront::translation,
                                                    ReviewWordCardFront::word, true}));
             },
             WireRequest{"PATCH", "/review/profile",
                         R"({"dailyNewLimit":10,"dailyReviewLimit":80,)"
                         R"("sentenceCardFront":"translation","wordCardFront":"word",)"
                         R"("autoPlayAudio":true})"}},
            {"study time", [&] { EXPECT_TRUE(awaitTask(review().reportStudyTime())); },
             WireRequest{"POST", "/review/study-time", R"({"seconds":5})"}},
        },
        [&](const RecordedRequest &request) {
            const QByteArray path = request.path();
            if (path == "/review/items/5")
                return ServerResponse::envelope(sampleItem(5).toJson());
            if (path.endsWith("/review"))
                return ServerResponse::envelope(graded.toJson());
            if (path.endsWith("/exercises"))
                return ServerResponse::envelope(exercise.toJson());
            if (path.endsWith("/english-definition"))
                return ServerResponse::envelope(json::Object{
                    {"word", "run"}, {"sentence", "I run."}, {"definition", "to move fast"}});
            if (path == "/review/profile")
                return ServerResponse::envelope(profile.toJson());
            return ServerResponse::envelope(nullptr);
        });
}

TEST_F(ReviewRepositoryTest, ItemFailuresThrowTheMessageOrTheirText)
{
    const struct
    {
        const char *name;
        std::function<void()> call;
        QString fallback;
    } cases[] = {
        {"item", [&] { awaitTask(review().getItem(5)); },
         QStringLiteral("Failed to get review item")},
        {"grade", [&] { awaitTask(review().submitReview(5, QStringLiteral("again"))); },
         QStringLiteral("Failed to submit review")},
        {"exercise", [&] { awaitTask(review().getExercise(5)); },
         QStringLiteral("Failed to generate exercise")},
        {"definition", [&] { awaitTask(review().completeEnglishDefinition(5)); },
         QStringLiteral("Failed to complete definition")},
        {"free batch", [&] { awaitTask(review().getFreeQueue({}, {})); },
         QStringLiteral("REVIEW_FREE_UNAVAILABLE")},
        {"profile", [&] { awaitTask(review().updateProfile({})); },
         QStringLiteral("Failed to update profile")},
    };
    for (const auto &entry : cases) {
        SCOPED_TRACE(entry.name);
        server.setFallback([](const RecordedRequest &) { return testing::rejection("busy"); });
        EXPECT_EQ(plainMessage(entry.call), QStringLiteral("busy"));
        server.setFallback([](const RecordedRequest &) {
            return ServerResponse::json(200, json::Object{{"success", false}, {"message", ""}});
        });
        EXPECT_EQ(plainMessage(entry.call), entry.fallback);
    }
}

TEST_F(ReviewRepositoryTest, ADefinitionWithoutDataIsNothingButOneWithoutDefinitionFails)
{
    server.on("POST", "/review/items/5/english-definition",
              {ServerResponse::envelope(nullptr),
               ServerResponse::envelope(json::Object{{"word", "run"}, {"sentence", "I run."}}),
               ServerResponse::envelope(nullptr)});
    EXPECT_EQ(awaitTask(review().completeEnglishDefinition(5)), std::nullopt);
    EXPECT_TRUE(plainMessage([&] {
                    awaitTask(review().completeEnglishDefinition(5));
                }).startsWith(QStringLiteral("未知错误: ")));
    // Other item operations need data.
    server.on("GET", "/review/items/5", {ServerResponse::envelope(nullptr)});
    EXPECT_TRUE(plainMessage([&] {
                    awaitTask(review().getItem(5));
                }).startsWith(QStringLiteral("未知错误: ")));
}

TEST_F(ReviewRepositoryTest, StudyTimeIsFalseOnAnyFailure)
{
    server.on("POST", "/review/study-time",
              {testing::rejection(), ServerResponse::json(403, json::Object{})});
    EXPECT_FALSE(awaitTask(review().reportStudyTime()));
    EXPECT_FALSE(awaitTask(review().reportStudyTime()));
    const std::unique_ptr<ApiClient> unreachable = unreachableClient();
    EXPECT_FALSE(awaitTask(ReviewRepository(*unreachable).reportStudyTime()));
}

TEST_F(ReviewRepositoryTest, FreeBatchesAskForKindsBeforeTheScope)
{
    const ReviewFreeConfig config{30, {ReviewFreeKind::newCards, ReviewFreeKind::learning}};
    server.on("GET", "/review/items/free",
              {ServerResponse::envelope(json::Object{
                  {"items", json::Array{sampleItem(1).toJson(), sampleItem(2).toJson()}},
                  {"scope", withSentenceTags(taggedScope().toJson())}})});
    EXPECT_EQ(awaitTask(review().getFreeQueue(config, taggedScope())),
              (QList<ReviewItem>{sampleItem(1), sampleItem(2)}));
    EXPECT_EQ(server.requests().last().target,
              QByteArray("/review/items/free?count=30&kinds=new%2Clearning&scopeVersion=1&"
                         "languages=&tagIds=3%2C5&tagMatch=all&untagged=exclude&sentenceTags=1"));
}

TEST_F(ReviewRepositoryTest, FreeBatchesNeedTheEchoedScope)
{
    ReviewScope oneLevel;
    oneLevel.levels = {QStringLiteral("A1")};
    ReviewScope otherLevel = oneLevel;
    otherLevel.levels = {QStringLiteral("A2")};
    ReviewScope excludedTags;
    excludedTags.excludedTagIds = {4};
    ReviewScope untagged;
    untagged.untagged = ReviewUntagged::include;
    const auto data = [](const std::optional<json::Object> &scope) {
        json::Object answer{{"items", json::Array{sampleItem(1).toJson()}}};
        if (scope)
            answer["scope"] = *scope;
        return answer;
    };
    const auto noSentenceTags = [](const ReviewScope &scope) {
        json::Object echoed = scope.toJson();
        echoed["sentenceTags"] = false;
        return echoed;
    };
    const struct
    {
        const char *name;
        ReviewScope requested;
        json::Object answer;
        bool handedOut;
    } cases[] = {
        {"levels without sentence tags", oneLevel, data(noSentenceTags(oneLevel)), true},
        {"tag ids without sentence tags", taggedScope(), data(noSentenceTags(taggedScope())),
         false},
        {"excluded tags without sentence tags", excludedTags, data(noSentenceTags(excludedTags)),
         false},
        {"untagged without sentence tags", untagged, data(noSentenceTags(untagged)), false},
        {"untagged with sentence tags", untagged, data(withSentenceTags(untagged.toJson())), true},
        {"another level", oneLevel, data(withSentenceTags(otherLevel.toJson())), false},
        {"no scope", ReviewScope(), data(std::nullopt), false},
    };
    for (const auto &entry : cases) {
        SCOPED_TRACE(entry.name);
        server.on("GET", "/review/items/free", {ServerResponse::envelope(entry.answer)});
        if (entry.handedOut) {
            EXPECT_EQ(awaitTask(review().getFreeQueue({1, {}}, entry.requested)).size(), 1);
        } else {
            EXPECT_EQ(
                plainMessage([&] { awaitTask(review().getFreeQueue({1, {}}, entry.requested)); }),
                QStringLiteral("REVIEW_SCOPE_UNSUPPORTED"));
        }
    }
}

} // namespace
} // namespace velmo
