// The text-to-speech repository over the loopback server: the request body and the error codes as
// tables, the failures, when the pronunciation cache is used and what it is asked under, and the
// streamed example's answers.
#include "core/config/constant.h"
#include "core/config/environment.h"
#include "repository_test_support.h"
#include "session_store_support.h"
#include "shared/models/data_format_exception.h"
#include "shared/repository/tts_repository.h"

#include <gtest/gtest.h>

namespace velmo {
namespace {

using testing::RecordedRequest;
using testing::ServerResponse;

class RecordingCache final : public TtsAudioCache
{
public:
    QList<json::Object> requests;

    QCoro::Task<QString> resolve(json::Object request, Load load) override
    {
        requests.append(request);
        const QString loaded = co_await load();
        co_return QStringLiteral("file:///cache/") + loaded.section(QLatin1Char('/'), -1);
    }
};

class FixedAudio final : public ProgressiveTtsAudio
{
public:
    explicit FixedAudio(QString url)
        : m_url(std::move(url))
    {}
    QString url() const override { return m_url; }

private:
    QString m_url;
};

// Reads the whole stream it is handed and plays it from a made-up address.
class RecordingProgressive final : public ProgressiveTtsAudioSource
{
public:
    QByteArray received;
    QStringList cachedAddresses;

    QCoro::Task<std::shared_ptr<ProgressiveTtsAudio>>
    receive(std::unique_ptr<HttpBodyStream> stream, CancelToken) override
    {
        received = co_await stream->readAll();
        co_return std::make_shared<FixedAudio>(QStringLiteral("http://127.0.0.1:1/live"));
    }
    std::shared_ptr<ProgressiveTtsAudio> cached(QString address, CancelToken) override
    {
        cachedAddresses.append(address);
        return std::make_shared<FixedAudio>(address);
    }
};

class TtsRepositoryTest : public testing::RepositoryFixture
{
protected:
    void SetUp() override
    {
        RepositoryFixture::SetUp();
        EnvironmentStore::install(
            Environment::parse(QByteArray("ALI_CDN_URL=https://cdn.example\n")));
        signIn(QStringLiteral("s1"), QStringLiteral("u1"));
    }
    void TearDown() override { EnvironmentStore::clear(); }

    void signIn(const QString &sessionId, const QString &userId)
    {
        const DateTime created = DateTime::parse(QStringLiteral("2026-01-01T08:00:00Z"));
        testing::awaitTask(sessions.storage().saveSession(Session{
            sessionId, created, created, DateTime::parse(QStringLiteral("2099-01-01T00:00:00Z")),
            userId, QStringLiteral("token-") + sessionId}));
    }

    TtsRepository repository()
    {
        return TtsRepository(*client, sessions.storage(), cache, progressive);
    }

    static TtsRepository::PlaybackRequest word(QString text = QStringLiteral("hello"))
    {
        TtsRepository::PlaybackRequest request;
        request.text = std::move(text);
        request.accent = QStringLiteral("us");
        request.voices =
            TtsRepository::VoicePreferences{{QStringLiteral("wordVoice"), QStringLiteral("v2")},
                                            {QStringLiteral("accentVoice"), std::nullopt}};
        return request;
    }

    testing::TestSessionStore sessions{clock};
    std::shared_ptr<RecordingCache> cache = std::make_shared<RecordingCache>();
    std::shared_ptr<RecordingProgressive> progressive = std::make_shared<RecordingProgressive>();
};

TEST(TtsRequestBodyTest, KeysAppearUnderTheirConditionsInOrder)
{
    struct Case
    {
        const char *name;
        json::Object body;
        const char *expected;
    };
    const QList<Case> cases{
        {"text only", buildTtsRequestBody(QStringLiteral(" hi ")), R"({"text":" hi "})"},
        {"blank language", buildTtsRequestBody(QStringLiteral("hi"), QStringLiteral("  ")),
         R"({"text":"hi"})"},
        {"padded language", buildTtsRequestBody(QStringLiteral("hi"), QStringLiteral(" en ")),
         R"({"text":"hi","language":"en"})"},
        {"everything",
         buildTtsRequestBody(QStringLiteral("hi"), QStringLiteral("en"), 7, QStringLiteral("uk"),
                             QStringLiteral(" haɪ "), true),
         R"({"text":"hi","transcriptId":7,"accent":"uk","language":"en","pronunciation":"haɪ","purpose":"pronunciation"})"},
        {"blank pronunciation",
         buildTtsRequestBody(QStringLiteral("hi"), std::nullopt, std::nullopt, std::nullopt,
                             QStringLiteral(" ")),
         R"({"text":"hi"})"},
    };
    for (const Case &entry : cases) {
        SCOPED_TRACE(entry.name);
        EXPECT_EQ(QString::fromUtf8(json::toText(json::Value(entry.body))),
                  QString::fromUtf8(entry.expected));
    }
}

TEST(TtsRequestBodyTest, UnsupportedLanguageCodes)
{
    const QList<std::pair<std::optional<QString>, std::optional<QString>>> cases{
        {QStringLiteral("TTS_LANGUAGE_UNSUPPORTED:ja"), QStringLiteral("ja")},
        {QStringLiteral("TTS_LANGUAGE_UNSUPPORTED"), std::nullopt},
        {QStringLiteral("TTS_LANGUAGE_UNSUPPORTED:"), QString()},
        {QStringLiteral("OTHER:ja"), std::nullopt},
        {std::nullopt, std::nullopt},
    };
    for (const auto &[code, language] : cases)
        EXPECT_EQ(unsupportedTtsLanguageCodeFromFailureCode(code), language)
            << code.value_or(QStringLiteral("null")).toStdString();
    EXPECT_EQ(TtsUnsupportedLanguageException(std::nullopt).toString(),
              QStringLiteral("TTS language is unsupported: null"));
}

TEST_F(TtsRepositoryTest, FailuresThrowTheLanguageOrTheMessage)
{
    const auto failure = [](const char *message, std::optional<const char *> code) {
        json::Object body{{"success", false}, {"message", message}};
        if (code)
            body["code"] = *code;
        return ServerResponse::json(200, body);
    };
    struct Case
    {
        const char *name;
        ServerResponse answer;
        // The language of the unsupported-language exception, or the plain message.
        std::optional<std::optional<QString>> language;
        QString message;
    };
    const QList<Case> cases{
        {"language named", failure("x", "TTS_LANGUAGE_UNSUPPORTED:ja"), QStringLiteral("ja"), {}},
        {"bare code",
         failure("x", "TTS_LANGUAGE_UNSUPPORTED"),
         std::optional<QString>(std::nullopt),
         {}},
        {"empty language", failure("x", "TTS_LANGUAGE_UNSUPPORTED:"), QString(), {}},
        {"no message, no code", failure("", std::nullopt), std::nullopt,
         QStringLiteral("获取 TTS 音频失败 hi ")},
        {"other code", failure("busy", "RATE"), std::nullopt, QStringLiteral("busy")},
    };
    for (const Case &entry : cases) {
        SCOPED_TRACE(entry.name);
        server.on("POST", "/tts", {entry.answer});
        try {
            testing::awaitTask(repository().getTtsAudio(QStringLiteral("hi ")));
            ADD_FAILURE() << "no exception";
        } catch (const TtsUnsupportedLanguageException &error) {
            ASSERT_TRUE(entry.language.has_value());
            EXPECT_EQ(error.languageCode(), *entry.language);
        } catch (const PlainException &error) {
            EXPECT_FALSE(entry.language.has_value());
            EXPECT_EQ(error.message(), entry.message);
        }
    }
}

TEST_F(TtsRepositoryTest, TheCacheServesOnlyShortWordsOfASignedInUserWithVoices)
{
    server.on("POST", "/tts", {ServerResponse::envelope("audio/hello.mp3")});
    struct Case
    {
        const char *name;
        std::function<void(TtsRepository::PlaybackRequest &)> change;
        bool cached;
    };
    const QList<Case> cases{
        {"a word with an accent", [](auto &) {}, true},
        {"a dictionary pronunciation",
         [](auto &request) {
             request.accent.reset();
             request.standardPronunciation = true;
         },
         true},
        {"no voice preferences given is not cached", [](auto &request) { request.voices.reset(); },
         false},
        {"empty voices count",
         [](auto &request) { request.voices = TtsRepository::VoicePreferences(); }, true},
        {"bypassed", [](auto &request) { request.bypassCache = true; }, false},
        {"neither accent nor dictionary", [](auto &request) { request.accent.reset(); }, false},
        {"200 characters", [](auto &request) { request.text = QString(200, u'a'); }, true},
        {"201 characters", [](auto &request) { request.text = QString(201, u'a'); }, false},
    };
    for (const Case &entry : cases) {
        SCOPED_TRACE(entry.name);
        TtsRepository::PlaybackRequest request = word();
        entry.change(request);
        const qsizetype before = cache->requests.size();
        const QString address = testing::awaitTask(repository().getPlaybackAudio(request));
        EXPECT_EQ(cache->requests.size(), before + (entry.cached ? 1 : 0));
        EXPECT_EQ(address, entry.cached ? QStringLiteral("file:///cache/hello.mp3")
                                        : QStringLiteral("https://cdn.example/audio/hello.mp3"));
    }

    sessions.signOut();
    const qsizetype before = cache->requests.size();
    testing::awaitTask(repository().getPlaybackAudio(word()));
    EXPECT_EQ(cache->requests.size(), before);
}

TEST_F(TtsRepositoryTest, TheCacheRequestNamesServerSessionRequestAndSortedVoices)
{
    server.on("POST", "/tts", {ServerResponse::envelope("")});
    TtsRepository::PlaybackRequest request = word(QStringLiteral("  hello "));
    request.transcriptId = 7;
    // An empty address stays empty.
    EXPECT_EQ(testing::awaitTask(repository().getPlaybackAudio(request)),
              QStringLiteral("file:///cache/"));
    ASSERT_EQ(cache->requests.size(), 1);
    EXPECT_EQ(
        QString::fromUtf8(json::toText(json::Value(cache->requests[0]))),
        QStringLiteral(R"({"version":1,"api":")") + Constant::apiUrl() +
            QStringLiteral(
                R"(","session":"s1","user":"u1","request":{"text":"hello","transcriptId":7,"accent":"us"},"voices":{"accentVoice":null,"wordVoice":"v2"}})"));
    // The server hears the text untrimmed.
    EXPECT_EQ(server.requests().last().body,
              QByteArray(R"({"text":"  hello ","transcriptId":7,"accent":"us"})"));

    signIn(QStringLiteral("s2"), QStringLiteral("u2"));
    testing::awaitTask(repository().getPlaybackAudio(request));
    ASSERT_EQ(cache->requests.size(), 2);
    EXPECT_NE(TtsAudioCache::keyOf(cache->requests[0]), TtsAudioCache::keyOf(cache->requests[1]));
    EXPECT_EQ(TtsAudioCache::keyOf(cache->requests[0]).size(), 64);
}

TEST_F(TtsRepositoryTest, TheDefaultCacheLoadsEveryTime)
{
    server.on("POST", "/tts", {ServerResponse::envelope("https://a.example/x.mp3")});
    TtsRepository plain(*client, sessions.storage());
    EXPECT_EQ(testing::awaitTask(plain.getPlaybackAudio(word())),
              QStringLiteral("https://a.example/x.mp3"));
    EXPECT_EQ(testing::awaitTask(plain.getPlaybackAudio(word())),
              QStringLiteral("https://a.example/x.mp3"));
    EXPECT_EQ(server.requests().size(), 2);
}

TEST_F(TtsRepositoryTest, TheExampleStreamAnswers)
{
    const auto cachedAnswer = [](const char *url) {
        return ServerResponse::envelope(json::Object{{"type", "cached"}, {"url", url}});
    };
    server.on("POST", "/tts/example-stream",
              {ServerResponse::chunked({"{\"a\":1}\n", "{\"b\":2}\n"}, "application/x-ndjson"),
               ServerResponse::json(404, json::Object{{"message", "none"}}),
               ServerResponse::json(500, json::Object{{"message", "boom"}}),
               ServerResponse::envelope(json::Object{{"type", "legacy"}}), cachedAnswer("/a.mp3"),
               cachedAnswer("a.mp3"), cachedAnswer("https://other.example/a.mp3"),
               ServerResponse::envelope(json::Object{{"type", "other"}})});
    const CancelToken token;
    const auto open = [&] {
        return testing::awaitTask(repository().openExampleAudio(
            QStringLiteral("Hi there"), token, QStringLiteral("req-1"), QStringLiteral(" en "), 7));
    };

    EXPECT_EQ(open()->url(), QStringLiteral("http://127.0.0.1:1/live"));
    EXPECT_EQ(progressive->received, QByteArray("{\"a\":1}\n{\"b\":2}\n"));
    EXPECT_EQ(
        server.requests().last().body,
        QByteArray(R"({"text":"Hi there","transcriptId":7,"language":"en","requestId":"req-1"})"));

    EXPECT_EQ(open(), nullptr);
    try {
        open();
        ADD_FAILURE() << "no BadStateException";
    } catch (const BadStateException &error) {
        EXPECT_EQ(error.message(), QStringLiteral("Example TTS request failed (500)"));
    }
    // No retries for this request.
    EXPECT_EQ(server.requests().size(), 3);
    EXPECT_EQ(open(), nullptr);
    EXPECT_EQ(open()->url(), QStringLiteral("https://cdn.example/a.mp3"));
    EXPECT_EQ(open()->url(), QStringLiteral("https://cdn.example/a.mp3"));
    EXPECT_EQ(open()->url(), QStringLiteral("https://other.example/a.mp3"));
    try {
        open();
        ADD_FAILURE() << "no DataFormatException";
    } catch (const DataFormatException &error) {
        EXPECT_EQ(error.message(), QStringLiteral("Invalid example TTS response"));
    }
}

TEST_F(TtsRepositoryTest, WithoutAProgressivePlayerAStreamedExampleIsUnavailable)
{
    server.on("POST", "/tts/example-stream",
              {ServerResponse::chunked({"{}\n"}, "application/x-ndjson")});
    TtsRepository plain(*client, sessions.storage());
    try {
        testing::awaitTask(
            plain.openExampleAudio(QStringLiteral("Hi"), CancelToken(), QStringLiteral("r")));
        ADD_FAILURE() << "no BadStateException";
    } catch (const BadStateException &error) {
        EXPECT_EQ(error.message(), QStringLiteral("Progressive TTS audio is unavailable"));
    }
}

} // namespace
} // namespace velmo
