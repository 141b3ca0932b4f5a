// The speakers holder behind the speaker dialog: loading, refusing writes, assigning, deleting,
// renaming and adding speakers against the loopback server, and how the player and the offline
// copy follow.

#include "features/player/cubit/transcript_speakers_cubit.h"

#include "core/api_client/api_exceptions.h"
#include "core/api_client/api_test_support.h"
#include "features/player/editing/editing_test_support.h"

#include <gtest/gtest.h>

namespace velmo::testing {
namespace {

using namespace Qt::StringLiterals;

constexpr qint64 kTranscriptId = 42;

json::Object speakerJson(qint64 id, qint64 count, std::optional<QString> name)
{
    json::Object speaker{{"id", id}, {"sentenceCount", count}};
    if (name)
        speaker["name"] = json::fromQString(*name);
    return speaker;
}

ServerResponse speakersAnswer(const json::Array &speakers)
{
    return ServerResponse::envelope(json::Object{{"speakers", speakers}});
}

ServerResponse namesAnswer(const json::Object &names)
{
    return ServerResponse::envelope(json::Object{{"speakerNames", names}});
}

Sentence sentence(qint64 id, std::optional<qint64> speakerId)
{
    Sentence s;
    s.id = id;
    s.sentenceId = id + 100;
    s.transcriptId = kTranscriptId;
    s.text = QStringLiteral("s%1").arg(id);
    s.speakerId = speakerId;
    return s;
}

class TranscriptSpeakersTest : public ApiClientFixture
{
protected:
    void SetUp() override
    {
        ApiClientFixture::SetUp();
        player.openOn(kTranscriptId, {sentence(1, 0), sentence(2, 2), sentence(3, 2)});
        player.transcript->subtitle->speakerNames =
            StringMap{{QStringLiteral("0"), QStringLiteral("Ann")}};
        holder = std::make_unique<TranscriptSpeakersCubit>(offline, player, kTranscriptId, *client);
        server.on("GET", "/transcript-sentences/42/speakers",
                  {speakersAnswer({speakerJson(0, 1, QStringLiteral("Ann")),
                                   speakerJson(2, 2, QStringLiteral("Bo")),
                                   speakerJson(3, 0, std::nullopt)})});
    }

    void loadSpeakers()
    {
        awaitTask(holder->load());
        ASSERT_TRUE(holder->state().speakers);
    }

    QList<RecordedRequest> speakerRequests() const
    {
        return server.requestsTo("/transcript-sentences/42/speakers");
    }

    QList<std::optional<QString>> names() const
    {
        QList<std::optional<QString>> out;
        for (const TranscriptSpeaker &speaker :
             holder->state().speakers.value_or(QList<TranscriptSpeaker>()))
            out.append(speaker.name);
        return out;
    }

    RecordingPlayer player;
    RecordingOffline offline;
    std::unique_ptr<TranscriptSpeakersCubit> holder;
};

TEST_F(TranscriptSpeakersTest, LoadsOnceWhileALoadRuns)
{
    server.on("GET", "/transcript-sentences/42/speakers",
              {ServerResponse::held(speakersAnswer({speakerJson(1, 4, QStringLiteral("Kai"))}))});
    auto first = holder->load();
    EXPECT_TRUE(holder->state().busy);
    auto second = holder->load();
    ASSERT_TRUE(waitUntil([&] { return server.heldCount() == 1; }, 5000));
    server.releaseHeld();
    awaitTask(std::move(first));
    awaitTask(std::move(second));
    EXPECT_EQ(speakerRequests().size(), 1);
    TranscriptSpeakersState expected;
    expected.speakers = QList<TranscriptSpeaker>{{1, 4, QStringLiteral("Kai")}};
    EXPECT_EQ(holder->state(), expected);
    EXPECT_EQ(holder->reassignmentCandidates(1), QList<TranscriptSpeaker>{});
}

TEST_F(TranscriptSpeakersTest, WritesAreRefusedBeforeALoadAndAfterAFailedOne)
{
    const auto expectAllRefused = [&] {
        EXPECT_FALSE(awaitTask(holder->selectSpeaker(sentence(1, 0), 3)));
        EXPECT_FALSE(awaitTask(holder->deleteSpeaker(2, 3)));
        EXPECT_FALSE(awaitTask(holder->saveNames({{2, QStringLiteral("Cy")}})));
        EXPECT_FALSE(awaitTask(holder->addSpeaker(QStringLiteral("Dee"))));
    };
    expectAllRefused();
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_TRUE(holder->reassignmentCandidates(0).isEmpty());

    server.on("GET", "/transcript-sentences/42/speakers",
              {ServerResponse::json(403, json::Object{{"success", false}, {"message", "no"}}),
               speakersAnswer({speakerJson(0, 1, std::nullopt)})});
    awaitTask(holder->load());
    EXPECT_TRUE(holder->state().loadFailed);
    EXPECT_FALSE(holder->state().busy);
    EXPECT_EQ(holder->state().speakers, std::nullopt);
    expectAllRefused();
    EXPECT_EQ(server.requests().size(), 1);

    awaitTask(holder->load());
    EXPECT_FALSE(holder->state().loadFailed);
    EXPECT_EQ(holder->state().speakers, (QList<TranscriptSpeaker>{TranscriptSpeaker{0, 1, {}}}));
    // A later failed load keeps the speakers it had.
    server.on("GET", "/transcript-sentences/42/speakers",
              {ServerResponse::json(403, json::Object{{"success", false}})});
    awaitTask(holder->load());
    EXPECT_TRUE(holder->state().loadFailed);
    EXPECT_EQ(holder->state().speakers, (QList<TranscriptSpeaker>{TranscriptSpeaker{0, 1, {}}}));
    // Closed: nothing is loaded.
    holder->close();
    awaitTask(holder->load());
    EXPECT_EQ(speakerRequests().size(), 3);
}

TEST_F(TranscriptSpeakersTest, AssignsASpeakerToASentence)
{
    loadSpeakers();
    // The player's copy already has speaker 2, whatever the dialog's copy says.
    EXPECT_EQ(holder->currentSpeakerId(sentence(2, 0)), 2);
    EXPECT_TRUE(awaitTask(holder->selectSpeaker(sentence(2, 0), 2)));
    EXPECT_TRUE(server.requestsTo("/transcript-sentences/speaker-id/2").isEmpty());

    server.on("PATCH", "/transcript-sentences/speaker-id/2",
              {ServerResponse::held(ServerResponse::envelope(json::Object{}))});
    auto write = holder->selectSpeaker(sentence(2, 0), 3);
    TranscriptSpeakersState during = holder->state();
    EXPECT_TRUE(during.busy);
    EXPECT_TRUE(during.saving);
    EXPECT_EQ(during.savingSpeakerId, 3);
    // Busy: another write is refused.
    EXPECT_FALSE(awaitTask(holder->addSpeaker(QStringLiteral("x"))));
    ASSERT_TRUE(waitUntil([&] { return server.heldCount() == 1; }, 5000));
    server.releaseHeld();
    EXPECT_TRUE(awaitTask(std::move(write)));

    const RecordedRequest request = server.requestsTo("/transcript-sentences/speaker-id/2").at(0);
    EXPECT_EQ(request.query(), QByteArray("response=lite"));
    EXPECT_EQ(request.jsonBody(), json::Value(json::Object{{"speakerId", 3}}));
    Sentence moved = sentence(2, 3);
    EXPECT_EQ(player.updatedSentences, QList<Sentence>{moved});
    ASSERT_EQ(offline.sentencePatches.size(), 1);
    EXPECT_EQ(offline.sentencePatches.at(0).replacedIds, QSet<qint64>{2});
    EXPECT_EQ(offline.sentencePatches.at(0).sentences, QList<Sentence>{moved});
    EXPECT_TRUE(offline.sentencePatches.at(0).staleKeys.isEmpty());
    EXPECT_FALSE(holder->state().busy);
    EXPECT_FALSE(holder->state().saving);
    EXPECT_EQ(holder->state().savingSpeakerId, std::nullopt);
}

TEST_F(TranscriptSpeakersTest, DeletesASpeakerAndHandsOnItsSentences)
{
    offline.downloaded = true;
    loadSpeakers();
    server.on("DELETE", "/transcript-sentences/42/speakers/2",
              {ServerResponse::envelope(json::Object{{"movedSentences", 2}})});
    server.on("GET", "/transcript-sentences/42/speakers",
              {speakersAnswer(
                  {speakerJson(0, 1, QStringLiteral("Ann")), speakerJson(3, 2, std::nullopt)})});
    EXPECT_TRUE(awaitTask(holder->deleteSpeaker(2, 3)));

    const RecordedRequest request = server.requestsTo("/transcript-sentences/42/speakers/2").at(0);
    EXPECT_EQ(request.query(), QByteArray("reassignTo=3"));
    const StringMap remaining{{QStringLiteral("0"), QStringLiteral("Ann")}};
    ASSERT_EQ(player.subtitles.size(), 1);
    EXPECT_EQ(player.subtitles.at(0).speakerNames, remaining);
    EXPECT_EQ(player.reassignments, (QList<std::pair<qint64, std::optional<qint64>>>{{2, 3}}));
    EXPECT_EQ(player.sentences->at(1).speakerId, 3);
    EXPECT_EQ(player.sentences->at(2).speakerId, 3);
    ASSERT_EQ(offline.speakerReassignments.size(), 1);
    EXPECT_EQ(offline.speakerReassignments.at(0).speakerId, 2);
    EXPECT_EQ(offline.speakerReassignments.at(0).replacement, 3);
    EXPECT_EQ(offline.nameUpdates,
              (QList<std::pair<StringMap, qint64>>{{remaining, kTranscriptId}}));
    // Reloaded afterwards.
    EXPECT_EQ(speakerRequests().size(), 2);
    EXPECT_EQ(holder->state().speakers->size(), 2);

    // Without a replacement the sentences keep no speaker.
    server.on("DELETE", "/transcript-sentences/42/speakers/3",
              {ServerResponse::envelope(json::Object{{"movedSentences", 2}})});
    EXPECT_TRUE(awaitTask(holder->deleteSpeaker(3, std::nullopt)));
    EXPECT_EQ(server.requestsTo("/transcript-sentences/42/speakers/3").at(0).query(), QByteArray());
    EXPECT_EQ(player.sentences->at(1).speakerId, std::nullopt);
    EXPECT_EQ(offline.speakerReassignments.last().replacement, std::nullopt);
}

TEST_F(TranscriptSpeakersTest, RenamesOnlyRealChanges)
{
    loadSpeakers();
    // Equal, blank or unknown: nothing is sent.
    EXPECT_TRUE(awaitTask(holder->saveNames({{0, QStringLiteral(" Ann ")},
                                             {2, QStringLiteral("  ")},
                                             {3, QString()},
                                             {9, QStringLiteral("Zed")}})));
    EXPECT_TRUE(server.requestsTo("/transcript/subtitle/42/speaker-names").isEmpty());
    EXPECT_EQ(names(), (QList<std::optional<QString>>{u"Ann"_s, u"Bo"_s, std::nullopt}));

    server.on("PATCH", "/transcript/subtitle/42/speaker-names",
              {namesAnswer({{"0", "Ann"}, {"2", "Bob"}, {"3", "Cy"}})});
    EXPECT_TRUE(awaitTask(holder->saveNames(
        {{0, QStringLiteral("Ann")}, {2, QStringLiteral(" Bob ")}, {3, QStringLiteral("Cy")}})));
    const RecordedRequest request =
        server.requestsTo("/transcript/subtitle/42/speaker-names").at(0);
    EXPECT_EQ(request.query(), QByteArray("response=lite"));
    EXPECT_EQ(request.jsonBody(),
              json::Value(json::Object{{"speakerNames", json::Object{{"2", "Bob"}, {"3", "Cy"}}}}));
    EXPECT_EQ(names(), (QList<std::optional<QString>>{u"Ann"_s, u"Bob"_s, u"Cy"_s}));
    const StringMap answered{{QStringLiteral("0"), QStringLiteral("Ann")},
                             {QStringLiteral("2"), QStringLiteral("Bob")},
                             {QStringLiteral("3"), QStringLiteral("Cy")}};
    EXPECT_EQ(player.subtitles.last().speakerNames, answered);
    EXPECT_EQ(offline.nameUpdates.last().first, answered);
}

TEST_F(TranscriptSpeakersTest, AddsTheNextSpeakerId)
{
    const struct
    {
        json::Array loaded;
        QByteArray key;
    } cases[] = {
        {{speakerJson(0, 1, {}), speakerJson(1, 1, {}), speakerJson(4, 1, {})}, "5"},
        {{}, "0"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.key.toStdString());
        holder = std::make_unique<TranscriptSpeakersCubit>(offline, player, kTranscriptId, *client);
        server.on("GET", "/transcript-sentences/42/speakers", {speakersAnswer(c.loaded)});
        loadSpeakers();
        server.on("PATCH", "/transcript/subtitle/42/speaker-names",
                  {namesAnswer({{c.key.toStdString(), "Dee"}})});
        const int before = speakerRequests().size();
        EXPECT_TRUE(awaitTask(holder->addSpeaker(QStringLiteral("  Dee "))));
        const RecordedRequest request =
            server.requestsTo("/transcript/subtitle/42/speaker-names").last();
        EXPECT_EQ(request.jsonBody(),
                  json::Value(
                      json::Object{{"speakerNames", json::Object{{c.key.toStdString(), "Dee"}}}}));
        EXPECT_EQ(speakerRequests().size(), before + 1);
    }
}

TEST_F(TranscriptSpeakersTest, AnotherTranscriptInThePlayerIsLeftAlone)
{
    offline.downloaded = true;
    loadSpeakers();
    player.openOn(7, {sentence(2, 2)});
    EXPECT_EQ(holder->currentSpeakerId(sentence(2, 0)), 0);

    server.on("PATCH", "/transcript-sentences/speaker-id/2",
              {ServerResponse::envelope(json::Object{})});
    EXPECT_TRUE(awaitTask(holder->selectSpeaker(sentence(2, 0), 2)));
    EXPECT_EQ(server.requestsTo("/transcript-sentences/speaker-id/2").size(), 1);
    server.on("DELETE", "/transcript-sentences/42/speakers/2",
              {ServerResponse::envelope(json::Object{{"movedSentences", 1}})});
    EXPECT_TRUE(awaitTask(holder->deleteSpeaker(2, 0)));

    EXPECT_TRUE(player.updatedSentences.isEmpty());
    EXPECT_TRUE(player.reassignments.isEmpty());
    EXPECT_TRUE(player.subtitles.isEmpty());
    EXPECT_EQ(offline.sentencePatches.size(), 1);
    EXPECT_EQ(offline.sentencePatches.at(0).sentences, QList<Sentence>{sentence(2, 2)});
    EXPECT_EQ(offline.speakerReassignments.size(), 1);
    EXPECT_EQ(offline.nameUpdates.size(), 1);
}

TEST_F(TranscriptSpeakersTest, FailedWritesGiveTheServersMessageOrTheirOwn)
{
    loadSpeakers();
    const json::Object bare{{"success", false}, {"message", ""}};
    const json::Object told{{"success", false}, {"message", "Speaker is locked"}};
    server.on("PATCH", "/transcript-sentences/speaker-id/1",
              {ServerResponse::json(200, bare), ServerResponse::json(200, told)});
    server.on("DELETE", "/transcript-sentences/42/speakers/2", {ServerResponse::json(200, bare)});
    server.on("PATCH", "/transcript/subtitle/42/speaker-names", {ServerResponse::json(200, bare)});

    const auto failure = [](QCoro::Task<bool> &&task) {
        try {
            awaitTask(std::move(task));
        } catch (const MessageException &error) {
            return error.message();
        }
        return QStringLiteral("<no failure>");
    };
    EXPECT_EQ(failure(holder->selectSpeaker(sentence(1, 0), 3)),
              QStringLiteral("Failed to update sentence speaker"));
    EXPECT_EQ(failure(holder->selectSpeaker(sentence(1, 0), 3)),
              QStringLiteral("Speaker is locked"));
    EXPECT_EQ(failure(holder->deleteSpeaker(2, 3)), QStringLiteral("Failed to delete speaker"));
    EXPECT_EQ(failure(holder->saveNames({{2, QStringLiteral("Bea")}})),
              QStringLiteral("Failed to update speaker names"));
    EXPECT_EQ(failure(holder->addSpeaker(QStringLiteral("Eve"))),
              QStringLiteral("Failed to update speaker names"));

    // Nothing else changed, and the holder takes the next write.
    EXPECT_TRUE(player.updatedSentences.isEmpty());
    EXPECT_TRUE(player.reassignments.isEmpty());
    EXPECT_TRUE(offline.sentencePatches.isEmpty());
    EXPECT_EQ(names(), (QList<std::optional<QString>>{u"Ann"_s, u"Bo"_s, std::nullopt}));
    EXPECT_FALSE(holder->state().busy);
    EXPECT_FALSE(holder->state().saving);
    EXPECT_EQ(speakerRequests().size(), 1);
}

} // namespace
} // namespace velmo::testing
