// The speaking-practice and retelling repository against the loopback server: the evaluation
// signature reused while fresh, the upload the server scores, the report of a device-scored
// result, and every other operation's request, answer and failure.

#include "repository_test_support.h"
#include "session_store_support.h"
#include "shared/exception/speech_evaluation_uncertain_exception.h"
#include "shared/repository/transcript_practice_repository.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <QLocale>

#include <functional>

namespace velmo {
namespace {

using namespace std::chrono_literals;
using testing::awaitTask;
using testing::plainMessage;
using testing::RecordedRequest;
using testing::ServerResponse;
using testing::WireRequest;

// A signature whose `sig` text is `sig`.
json::Object signatureData(const QString &sig, const QString &coreType = QStringLiteral("en.sent"))
{
    return json::Object{
        {"sig", json::toValue(sig)}, {"appKey", "key-1"}, {"coreType", json::toValue(coreType)}};
}

// A `sig` text whose start carries this timestamp.
QString sigWithTimestamp(const json::Value &timestamp)
{
    return QString::fromUtf8(
        json::toText(json::Object{{"start", json::Object{{"timestamp", timestamp}}}}));
}

QString secondsOf(const QDateTime &time)
{
    return QString::number(time.toSecsSinceEpoch());
}

class PracticeRepositoryTest : public testing::RepositoryFixture
{
protected:
    void SetUp() override
    {
        RepositoryFixture::SetUp();
        practice = std::make_unique<TranscriptPracticeRepository>(*client, sessions.storage(),
                                                                  serverClockInstance);
        sessions.signIn(QStringLiteral("tok-a"), farFuture());
    }
    void TearDown() override { practice.reset(); }

    static DateTime farFuture() { return DateTime::parse(QStringLiteral("2099-01-01T00:00:00Z")); }

    // The signature requests the server saw.
    qsizetype signatureRequests() const
    {
        return server.requestsTo("/transcript-practice/stkouyu/sig").size();
    }

    // Answers every signature request with a signature signed at `sig`'s time.
    void answerSignatures(const QString &sig)
    {
        server.on("POST", "/transcript-practice/stkouyu/sig", [sig](const RecordedRequest &) {
            return ServerResponse::envelope(signatureData(sig));
        });
    }

    testing::TestSessionStore sessions{clock};
    std::unique_ptr<TranscriptPracticeRepository> practice;
};

TEST_F(PracticeRepositoryTest, SignaturesAreReusedOnlyWhileFreshForTheSameLanguageAndSession)
{
    // `start.timestamp` texts made when a case starts.
    const auto seconds = [this] { return json::toValue(secondsOf(clock.now())); };
    const auto milliseconds = [this] {
        return json::toValue(QString::number(clock.now().toMSecsSinceEpoch()));
    };
    const struct
    {
        const char *name;
        std::function<QString()> sig;
        // Runs between the first and the second call for "en".
        std::function<void()> between;
        qsizetype requests;
    } cases[] = {
        {"1,499 s later", [&] { return sigWithTimestamp(seconds()); },
         [this] { clock.advance(1499s); }, 1},
        {"13 digits are milliseconds", [&] { return sigWithTimestamp(milliseconds()); },
         [this] { clock.advance(1499s); }, 1},
        {"exactly 1,500 s later", [&] { return sigWithTimestamp(seconds()); },
         [this] { clock.advance(1500s); }, 2},
        {"signed in the future",
         [this] { return sigWithTimestamp(json::toValue(secondsOf(clock.now().addSecs(10)))); },
         [] {}, 2},
        {"another session token", [&] { return sigWithTimestamp(seconds()); },
         [this] { sessions.signIn(QStringLiteral("tok-b"), farFuture()); }, 2},
        {"session expired", [&] { return sigWithTimestamp(seconds()); },
         [this] {
             sessions.signIn(QStringLiteral("tok-a"),
                             DateTime::fromQDateTime(clock.now().addSecs(5)));
             clock.advance(10s);
         },
         2},
        {"signed out", [&] { return sigWithTimestamp(seconds()); }, [this] { sessions.signOut(); },
         2},
        {"clock needs recalibration", [&] { return sigWithTimestamp(seconds()); },
         [this] {
             serverClockInstance.observe(QLocale::c().toString(
                 clock.now(), QStringLiteral("ddd, dd MMM yyyy HH:mm:ss 'GMT'")));
             ASSERT_FALSE(serverClockInstance.needsRecalibration());
             clock.jumpWallClock(120s);
             ASSERT_TRUE(serverClockInstance.needsRecalibration());
         },
         2},
        {"another language in between", [&] { return sigWithTimestamp(seconds()); },
         [this] { awaitTask(practice->getStkouyuSig(QStringLiteral("ja"))); }, 3},
        {"12 digits are not cached",
         [&] {
             return sigWithTimestamp(
                 json::toValue(QString::fromUtf8(json::toText(milliseconds())).mid(1, 12)));
         },
         [] {}, 2},
        {"a numeric timestamp is not cached",
         [this] { return sigWithTimestamp(json::Value(clock.now().toSecsSinceEpoch())); }, [] {},
         2},
        {"a sig that is not JSON is not cached", [] { return QStringLiteral("start=1767603600"); },
         [] {}, 2},
    };
    for (const auto &entry : cases) {
        SCOPED_TRACE(entry.name);
        practice = std::make_unique<TranscriptPracticeRepository>(*client, sessions.storage(),
                                                                  serverClockInstance);
        sessions.signIn(QStringLiteral("tok-a"), farFuture());
        const qsizetype before = signatureRequests();
        const QString sig = entry.sig();
        answerSignatures(sig);
        EXPECT_EQ(awaitTask(practice->getStkouyuSig(QStringLiteral("en"))).sig, sig);
        entry.between();
        EXPECT_EQ(awaitTask(practice->getStkouyuSig(QStringLiteral("en"))).sig, sig);
        EXPECT_EQ(signatureRequests() - before, entry.requests);
    }
    EXPECT_EQ(server.requests().last().body, QByteArray(R"({"language":"en"})"));
}

TEST_F(PracticeRepositoryTest, ASessionChangeDuringTheRequestKeepsNothing)
{
    const QString sig = sigWithTimestamp(json::toValue(secondsOf(clock.now())));
    server.on("POST", "/transcript-practice/stkouyu/sig",
              {ServerResponse::held(ServerResponse::envelope(signatureData(sig))),
               ServerResponse::envelope(signatureData(sig))});
    QCoro::Task<SpeechEvaluationSig> first = practice->getStkouyuSig(QStringLiteral("en"));
    ASSERT_TRUE(server.waitForRequests(1));
    sessions.signIn(QStringLiteral("tok-b"), farFuture());
    ASSERT_TRUE(testing::waitUntil([&] { return server.heldCount() == 1; }, 5000));
    server.releaseHeld();
    EXPECT_EQ(awaitTask(std::move(first)).sig, sig);
    awaitTask(practice->getStkouyuSig(QStringLiteral("en")));
    EXPECT_EQ(signatureRequests(), 2);
}

TEST_F(PracticeRepositoryTest, AFailedSignatureThrowsAndLeavesTheCacheEmpty)
{
    const QString sig = sigWithTimestamp(json::toValue(secondsOf(clock.now())));
    server.on("POST", "/transcript-practice/stkouyu/sig",
              {ServerResponse::envelope(signatureData(sig)), testing::rejection("sig down"),
               ServerResponse::json(200, json::Object{{"success", false}, {"message", ""}}),
               ServerResponse::envelope(json::Object{{"sig", json::toValue(sig)}, {"appKey", "k"}}),
               ServerResponse::envelope(signatureData(sig))});
    awaitTask(practice->getStkouyuSig(QStringLiteral("en")));
    // Another session makes the entry stale; the failures that follow must drop it, so that the
    // first session's entry is not found again afterwards.
    sessions.signIn(QStringLiteral("tok-b"), farFuture());
    EXPECT_EQ(plainMessage([&] { awaitTask(practice->getStkouyuSig(QStringLiteral("en"))); }),
              QStringLiteral("sig down"));
    sessions.signIn(QStringLiteral("tok-a"), farFuture());
    EXPECT_EQ(plainMessage([&] { awaitTask(practice->getStkouyuSig(QStringLiteral("en"))); }),
              QStringLiteral("FAILED_TO_GET_STKOUYU_SIG"));
    // A signature without `coreType` cannot be read and keeps nothing either.
    EXPECT_TRUE(plainMessage([&] {
                    awaitTask(practice->getStkouyuSig(QStringLiteral("en")));
                }).startsWith(QStringLiteral("未知错误: ")));
    awaitTask(practice->getStkouyuSig(QStringLiteral("en")));
    EXPECT_EQ(signatureRequests(), 5);
}

TEST_F(PracticeRepositoryTest, TheScoredUploadClampsTheSlackAndSendsALengthAboveZero)
{
    session->token = QStringLiteral("cookie-token");
    SentencePractice scored;
    scored.sentenceId = 7;
    scored.recordCount = 1;
    scored.createdAt = testing::sampleTime();
    scored.updatedAt = testing::sampleTime();
    server.setFallback(
        [&](const RecordedRequest &) { return ServerResponse::envelope(scored.toJson()); });
    const struct
    {
        double slack;
        std::optional<qint64> seconds;
        QByteArray body;
    } cases[] = {
        {1.7, 12,
         R"({"audioUrl":"rec/7.m4a","text":"Hi there","evaluation":{"version":1,"slack":1.0},"durationSeconds":12})"},
        {-3, 0,
         R"({"audioUrl":"rec/7.m4a","text":"Hi there","evaluation":{"version":1,"slack":-1.0}})"},
        {0.25, std::nullopt,
         R"({"audioUrl":"rec/7.m4a","text":"Hi there","evaluation":{"version":1,"slack":0.25}})"},
    };
    for (const auto &entry : cases) {
        SCOPED_TRACE(entry.slack);
        EXPECT_EQ(awaitTask(practice->uploadPracticeSentence(7, QStringLiteral("rec/7.m4a"),
                                                             QStringLiteral("Hi there"),
                                                             entry.seconds, entry.slack)),
                  scored);
        const RecordedRequest &sent = server.requests().last();
        EXPECT_EQ(wireRequest(sent),
                  (WireRequest{"POST", "/transcript-practice/sentence-practices/7", entry.body}));
        EXPECT_EQ(sent.header("cookie"), QByteArray("session=cookie-token"));
        EXPECT_EQ(sent.header("x-app-version"), QByteArray("2.3.4"));
    }
}

TEST_F(PracticeRepositoryTest, TheScoredUploadWaitsTwoMinutesAndIsNeverRetried)
{
    server.on(
        "POST", "/transcript-practice/sentence-practices/7",
        {ServerResponse::held(), ServerResponse::json(502, json::Object{{"message", "down"}})});
    QCoro::Task<SentencePractice> waiting = practice->uploadPracticeSentence(
        7, QStringLiteral("k"), QStringLiteral("t"), std::nullopt, 0);
    ASSERT_TRUE(server.waitForRequests(1));
    advanceWhenDueIn(120s);
    try {
        awaitTask(std::move(waiting));
        ADD_FAILURE() << "no time-out";
    } catch (const HttpException &error) {
        EXPECT_EQ(error.kind(), TransportErrorKind::receiveTimeout);
    }
    try {
        awaitTask(practice->uploadPracticeSentence(7, QStringLiteral("k"), QStringLiteral("t"),
                                                   std::nullopt, 0));
        ADD_FAILURE() << "no failure";
    } catch (const HttpException &error) {
        EXPECT_EQ(error.error().statusCode, 502);
    }
    EXPECT_EQ(server.requests().size(), 2);
    EXPECT_EQ(clock.pendingTimers(), 0);
}

TEST_F(PracticeRepositoryTest, TheScoredUploadSortsOutItsFailures)
{
    enum class Outcome { uncertain, plain, http, readingError };
    const struct
    {
        const char *name;
        ServerResponse answer;
        Outcome outcome;
        QString message;
    } cases[] = {
        {"uncertain envelope",
         testing::rejection("speech_evaluation_uncertain"),
         Outcome::uncertain,
         {}},
        {"no valid fragment envelope",
         testing::rejection("paraformer:SUCCESS_WITH_NO_VALID_FRAGMENT"),
         Outcome::uncertain,
         {}},
        {"uncertain error answer",
         ServerResponse::json(422, json::Object{{"message", "speech_evaluation_uncertain"}}),
         Outcome::uncertain,
         {}},
        {"no valid fragment error answer",
         ServerResponse::json(
             400, json::Object{{"message", "paraformer:SUCCESS_WITH_NO_VALID_FRAGMENT"}}),
         Outcome::uncertain,
         {}},
        {"failure envelope", testing::rejection("quota used up"), Outcome::plain,
         QStringLiteral("quota used up")},
        {"failure envelope without message",
         ServerResponse::json(200, json::Object{{"success", false}, {"message", ""}}),
         Outcome::plain, QStringLiteral("FAILED_TO_UPLOAD_PRACTICE_SENTENCE")},
        {"other error answer",
         ServerResponse::json(400, json::Object{{"message", "bad audio"}}),
         Outcome::http,
         {}},
        {"success without data", ServerResponse::envelope(nullptr), Outcome::readingError, {}},
        {"unreadable data",
         ServerResponse::envelope(json::Object{{"sentenceId", "x"}}),
         Outcome::readingError,
         {}},
        {"no body", ServerResponse::empty(200), Outcome::readingError, {}},
    };
    for (const auto &entry : cases) {
        SCOPED_TRACE(entry.name);
        server.on("POST", "/transcript-practice/sentence-practices/7", {entry.answer});
        testing::LogCapture log;
        std::optional<Outcome> outcome;
        QString message;
        try {
            awaitTask(practice->uploadPracticeSentence(7, QStringLiteral("k"), QStringLiteral("t"),
                                                       std::nullopt, 0));
        } catch (const SpeechEvaluationUncertainException &) {
            outcome = Outcome::uncertain;
        } catch (const PlainException &error) {
            outcome = Outcome::plain;
            message = error.message();
        } catch (const HttpException &) {
            outcome = Outcome::http;
        } catch (const std::exception &) {
            outcome = Outcome::readingError;
        }
        EXPECT_EQ(outcome, entry.outcome);
        EXPECT_EQ(message, entry.message);
        if (entry.outcome == Outcome::plain) {
            const QString logged = entry.message.startsWith(u"FAILED") ? QString() : entry.message;
            EXPECT_TRUE(
                log.contains(QStringLiteral("FAILED_TO_UPLOAD_PRACTICE_SENTENCE ") + logged))
                << log.lines().join(u'\n').toStdString();
        }
    }
}

TEST_F(PracticeRepositoryTest, TheReportIsWrittenInLowerCamelKeys)
{
    WordScore full;
    full.word = QStringLiteral("hi");
    full.score = 90.5;
    full.pronunciation = 88.0;
    full.tone = 70.0;
    full.phonemes = QList<Phoneme>{{QStringLiteral("h"), QStringLiteral("h"), 80.0, 2}};
    full.readType = 1;
    full.beginIndex = 0;
    full.phonics = QList<Phonic>{{QStringLiteral("h"), {QStringLiteral("h")}, 75.0}};
    full.stress = QList<StressInfo>{{QStringLiteral("hai"), QStringLiteral("hi"), 1, 1, 60.0}};
    full.pause = PauseInfo{300, 2};
    full.toneStats = ToneStats{QStringLiteral("4"), 50.5};
    full.linkable = 1;
    full.linked = 0;
    full.linkableType = 2;
    full.prominence = 1;
    full.symbolPinyin = QStringLiteral("hi4");
    WordScore bare;
    bare.word = QStringLiteral("there");
    bare.score = 40.0;
    bare.beginIndex = 3;
    SpeechEvaluationResult result;
    result.overall = 80.0;
    result.pronunciation = 81.0;
    result.fluency = 82.0;
    result.integrity = 100.0;
    result.words = {full, bare};
    result.liaison = QList<Liaison>{};
    SpeechEvaluationResult withPlosion = result;
    withPlosion.liaison.reset();
    withPlosion.plosion = QList<Plosion>{{{QStringLiteral("hi"), 0},
                                          {QStringLiteral("there"), 1},
                                          QStringLiteral("t"),
                                          QStringLiteral("d"),
                                          3}};

    server.setFallback([](const RecordedRequest &) {
        return ServerResponse::envelope(json::Object{{"sentenceId", 7},
                                                     {"playCount", 0},
                                                     {"recordCount", 1},
                                                     {"createdAt", "2026-01-05T09:00:00.000Z"},
                                                     {"updatedAt", "2026-01-05T09:00:00.000Z"}});
    });
    awaitTask(practice->reportSpeechEvaluation(7, QStringLiteral("oss/7.mp3"), result));
    const QByteArray words =
        R"("words":[{"word":"hi","score":90.5,"pronunciation":88.0,"tone":70.0,)"
        R"("phonemes":[{"phoneme":"h","alpha":"h","pronunciation":80.0,"tone":2}],"readType":1,)"
        R"("beginIndex":0,"phonics":[{"spell":"h","phoneme":["h"],"overall":75.0}],)"
        R"("stress":[{"phonetic":"hai","spell":"hi","stress":1,"refStress":1,"overall":60.0}],)"
        R"("pause":{"duration":300,"type":2},"toneStats":{"refTone":"4","toneScore":50.5},)"
        R"("linkable":1,"linked":0,"linkableType":2,"prominence":1,"symbolPinyin":"hi4"},)"
        R"({"word":"there","score":40.0,"beginIndex":3}])";
    const QByteArray scores =
        R"("overall":80.0,"pronunciation":81.0,"fluency":82.0,"integrity":100.0,)";
    EXPECT_EQ(wireRequest(server.requests().last()),
              (WireRequest{"POST", "/transcript-practice/speech-evaluation/report",
                           R"({"sentenceId":7,"audioUrl":"oss/7.mp3","result":{)" + scores + words +
                               R"(,"liaison":[]}})"}));
    awaitTask(practice->reportSpeechEvaluation(7, QString(), withPlosion));
    EXPECT_EQ(server.requests().last().body,
              R"({"sentenceId":7,"audioUrl":"","result":{)" + scores + words +
                  R"(,"plosion":[{"first":{"word":"hi","index":0},"second":{"word":"there",)"
                  R"("index":1},"firstPhoneme":"t","secondPhoneme":"d","linkableType":3}]}})");
}

TEST_F(PracticeRepositoryTest, OperationsSendTheirRequests)
{
    const QString sig = sigWithTimestamp(json::toValue(secondsOf(clock.now())));
    const json::Object voice{{"voiceId", "v1"}};
    testing::expectRequests(
        server,
        {
            {"signature", [&] { awaitTask(practice->getStkouyuSig(QStringLiteral("en"))); },
             WireRequest{"POST", "/transcript-practice/stkouyu/sig", R"({"language":"en"})"}},
            {"batch", [&] { awaitTask(practice->getTranscriptPractices({3, 1, 2})); },
             WireRequest{"GET", "/transcript-practice/batch?segment_ids=3%2C1%2C2", ""}},
            {"sentence practices", [&] { awaitTask(practice->getSentencePractices(8)); },
             WireRequest{"GET", "/transcript-practice/8/sentence-practices", ""}},
            {"vocabulary", [&] { awaitTask(practice->getVocabularyWords(8)); },
             WireRequest{"GET", "/transcript-practice/8/vocabulary?native_explanations=1", ""}},
            {"extract vocabulary", [&] { awaitTask(practice->createVocabularyWords(8)); },
             WireRequest{"POST", "/transcript-practice/8/vocabulary?native_explanations=1", ""}},
            {"retelling session", [&] { awaitTask(practice->getRetellingSession(42)); },
             WireRequest{"GET",
                         "/transcript-practice/retelling/42/session?chapterIndex=0&quickOpening=1",
                         ""}},
            {"reset", [&] { awaitTask(practice->resetRetellingSession(42)); },
             WireRequest{"POST", "/transcript-practice/retelling/42/session/reset", ""}},
            {"voices", [&] { awaitTask(practice->listRetellingCoachVoices(42)); },
             WireRequest{"GET",
                         "/transcript-practice/retelling/voices?catalogVersion=2&transcriptId=42",
                         ""}},
            {"preview",
             [&] {
                 EXPECT_EQ(
                     awaitTask(practice->previewRetellingCoachVoice(QStringLiteral("v1"), 42)),
                     QStringLiteral("https://cdn/v1.mp3"));
             },
             WireRequest{"POST", "/transcript-practice/retelling/voices/preview",
                         R"({"voiceId":"v1","transcriptId":42})"}},
            {"translate",
             [&] {
                 EXPECT_EQ(awaitTask(practice->translateRetellingCoachText(
                               42, QStringLiteral(" Hallo "))),
                           QStringLiteral("Hello"));
             },
             WireRequest{"POST", "/transcript-practice/retelling/42/translate",
                         R"({"text":" Hallo "})"}},
        },
        [&](const RecordedRequest &request) {
            const QByteArray path = request.path();
            if (path.endsWith("/sig"))
                return ServerResponse::envelope(signatureData(sig));
            if (path.endsWith("/session"))
                return ServerResponse::envelope(json::Object{{"opening", "Go on"}});
            if (path.endsWith("/voices"))
                return ServerResponse::envelope(json::Object{{"voices", json::Array{voice}}});
            if (path.endsWith("/preview"))
                return ServerResponse::envelope(
                    json::Object{{"audioUrl", " https://cdn/v1.mp3\n"}});
            if (path.endsWith("/translate"))
                return ServerResponse::envelope(json::Object{{"translated", "  Hello  "}});
            if (path.endsWith("/reset"))
                return ServerResponse::envelope(nullptr);
            return ServerResponse::envelope(json::Array{});
        });
}

TEST_F(PracticeRepositoryTest, AnswersAreReadInTheirOrder)
{
    PracticeProgress progress;
    progress.transcriptSegmentId = 2;
    server.on("GET", "/transcript-practice/batch",
              {ServerResponse::envelope(json::Array{nullptr, progress.toJson()})});
    const QList<std::optional<PracticeProgress>> batch =
        awaitTask(practice->getTranscriptPractices({1, 2}));
    ASSERT_EQ(batch.size(), 2);
    EXPECT_EQ(batch[0], std::nullopt);
    EXPECT_EQ(batch[1], progress);

    EXPECT_TRUE(awaitTask(practice->getTranscriptPractices({})).isEmpty());
    EXPECT_EQ(server.requests().size(), 1);

    server.on("GET", "/transcript-practice/retelling/42/session",
              {ServerResponse::envelope(nullptr)});
    EXPECT_EQ(awaitTask(practice->getRetellingSession(42)), std::nullopt);
}

TEST_F(PracticeRepositoryTest, FailuresThrowTheirCodesOrTheServersMessage)
{
    const struct
    {
        const char *name;
        std::function<void()> call;
        QString code;
        // Whether a failure's own message wins over the code.
        bool keepsMessage;
        // Whether a success without data is a failure.
        bool needsData;
    } cases[] = {
        {"signature", [&] { awaitTask(practice->getStkouyuSig(QStringLiteral("en"))); },
         QStringLiteral("FAILED_TO_GET_STKOUYU_SIG"), true, true},
        {"report", [&] { awaitTask(practice->reportSpeechEvaluation(7, {}, {})); },
         QStringLiteral("FAILED_TO_REPORT_SPEECH_EVALUATION"), true, true},
        {"batch", [&] { awaitTask(practice->getTranscriptPractices({1})); },
         QStringLiteral("FAILED_TO_GET_TRANSCRIPT_PRACTICE"), false, true},
        {"sentence practices", [&] { awaitTask(practice->getSentencePractices(8)); },
         QStringLiteral("FAILED_TO_GET_SENTENCE_PRACTICES"), false, true},
        {"vocabulary", [&] { awaitTask(practice->getVocabularyWords(8)); },
         QStringLiteral("FAILED_TO_GET_VOCABULARY_WORDS"), false, true},
        {"extract vocabulary", [&] { awaitTask(practice->createVocabularyWords(8)); },
         QStringLiteral("FAILED_TO_EXTRACT_VOCABULARY"), true, true},
        {"retelling session", [&] { awaitTask(practice->getRetellingSession(42)); },
         QStringLiteral("FAILED_TO_GET_RETELLING_SESSION"), false, false},
        {"reset", [&] { awaitTask(practice->resetRetellingSession(42)); },
         QStringLiteral("FAILED_TO_RESET_RETELLING_SESSION"), true, false},
        {"voices", [&] { awaitTask(practice->listRetellingCoachVoices(42)); },
         QStringLiteral("FAILED_TO_LIST_RETELLING_VOICES"), true, true},
        {"preview",
         [&] { awaitTask(practice->previewRetellingCoachVoice(QStringLiteral("v"), 42)); },
         QStringLiteral("FAILED_TO_PREVIEW_RETELLING_VOICE"), true, true},
        {"translate",
         [&] { awaitTask(practice->translateRetellingCoachText(42, QStringLiteral("t"))); },
         QStringLiteral("FAILED_TO_TRANSLATE_RETELLING"), true, true},
    };
    for (const auto &entry : cases) {
        SCOPED_TRACE(entry.name);
        server.setFallback(
            [](const RecordedRequest &) { return testing::rejection("segment locked"); });
        EXPECT_EQ(plainMessage(entry.call),
                  entry.keepsMessage ? QStringLiteral("segment locked") : entry.code);
        server.setFallback([](const RecordedRequest &) {
            return ServerResponse::json(200, json::Object{{"success", false}, {"message", ""}});
        });
        EXPECT_EQ(plainMessage(entry.call), entry.code);
        if (entry.needsData) {
            server.setFallback(
                [](const RecordedRequest &) { return ServerResponse::envelope(nullptr); });
            const QString noData = plainMessage(entry.call);
            if (entry.keepsMessage)
                EXPECT_TRUE(noData.startsWith(QStringLiteral("未知错误: ")))
                    << noData.toStdString();
            else
                EXPECT_EQ(noData, entry.code);
        }
    }
}

TEST_F(PracticeRepositoryTest, BlankRetellingAnswersFail)
{
    server.on("POST", "/transcript-practice/retelling/voices/preview",
              {ServerResponse::envelope(json::Object{{"audioUrl", " \t "}}),
               ServerResponse::envelope(json::Object{{"audioUrl", nullptr}})});
    server.on("POST", "/transcript-practice/retelling/42/translate",
              {ServerResponse::envelope(json::Object{})});
    server.on("GET", "/transcript-practice/retelling/voices",
              {ServerResponse::envelope(json::Object{{"voices", json::Array{}}})});
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(plainMessage([&] {
                      awaitTask(practice->previewRetellingCoachVoice(QStringLiteral("v"), 42));
                  }),
                  QStringLiteral("FAILED_TO_PREVIEW_RETELLING_VOICE"));
    }
    EXPECT_EQ(plainMessage([&] {
                  awaitTask(practice->translateRetellingCoachText(42, QStringLiteral("t")));
              }),
              QStringLiteral("FAILED_TO_TRANSLATE_RETELLING"));
    EXPECT_EQ(plainMessage([&] { awaitTask(practice->listRetellingCoachVoices(42)); }),
              QStringLiteral("FAILED_TO_LIST_RETELLING_VOICES"));
}

} // namespace
} // namespace velmo
