// Saving the sentence editor's corrections: the batch the server receives, which copies follow
// (player, offline copy, translations), the kept first save and its diagnostics.

#include "features/player/logic/subtitle_save_session.h"

#include "core/api_client/api_exceptions.h"
#include "core/api_client/api_test_support.h"
#include "features/player/editing/editing_test_support.h"
#include "shared/repository/transcript_repository.h"
#include "shared/repository/transcript_sentences_repository.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace velmo::testing {
namespace {

using namespace Qt::StringLiterals;

constexpr qint64 kTranscriptId = 42;
constexpr qint64 kSubtitleId = 942;

Word word(const QString &text, double begin, double end, const QString &punctuation = {})
{
    Word w;
    w.text = text;
    w.beginTime = begin;
    w.endTime = end;
    w.punctuation = punctuation;
    return w;
}

EditableSentence editable(qint64 id, const char *text, double begin, double end,
                          std::optional<qint64> speakerId = std::nullopt)
{
    EditableSentence s;
    s.id = id;
    s.sentenceId = id + 100;
    s.words = {word(QString::fromUtf8(text), begin, end, QStringLiteral("."))};
    s.beginTime = begin;
    s.endTime = end;
    s.speakerId = speakerId;
    s.rebuildText();
    return s;
}

// The stored sentence the server answers for an edited one.
Sentence stored(const EditableSentence &s, qint64 id)
{
    Sentence out;
    out.id = id;
    out.sentenceId = s.sentenceId.value_or(id + 100);
    out.transcriptId = kTranscriptId;
    out.text = s.text;
    out.words = s.words;
    out.beginTime = s.beginTime;
    out.endTime = s.endTime;
    out.speakerId = s.speakerId;
    return out;
}

ServerResponse savedAnswer(const QList<Sentence> &sentences)
{
    json::Array list;
    for (const Sentence &s : sentences)
        list.push_back(s.toJson());
    return ServerResponse::envelope(list);
}

TranslateSentence translation(qint64 id, const char *language)
{
    TranslateSentence t;
    t.id = id;
    t.sentenceId = id + 100;
    t.translated = QStringLiteral("t");
    t.targetLanguage = QString::fromUtf8(language);
    return t;
}

class SubtitleSaveSessionTest : public ApiClientFixture
{
protected:
    void SetUp() override
    {
        ApiClientFixture::SetUp();
        sentencesRepo = std::make_unique<TranscriptSentencesRepository>(*client);
        transcriptsRepo = std::make_unique<TranscriptRepository>(*client);
        player.openOn(kTranscriptId);
        player.position = 12500ms;
        translations.served = kTranscriptId;
        translations.targetLanguage = QStringLiteral("zh");
        baseline = {editable(1, "Hello", 0, 1000), editable(2, "world", 1000, 2000),
                    editable(3, "Speaker", 2000, 3000, 0), editable(4, "Edited", 3000, 4000)};
    }

    Transcript transcript(bool withSubtitle = true) const
    {
        Transcript t;
        t.id = kTranscriptId;
        if (withSubtitle) {
            TranscriptSubtitle subtitle;
            subtitle.id = kSubtitleId;
            t.subtitle = subtitle;
        }
        return t;
    }

    std::unique_ptr<SubtitleSaveSession> makeSession(bool withSubtitle = true)
    {
        return std::make_unique<SubtitleSaveSession>(baseline, &learning, offline, player,
                                                     *sentencesRepo, transcript(withSubtitle),
                                                     *transcriptsRepo, &translations);
    }

    QList<RecordedRequest> batches() const
    {
        return server.requestsTo("/transcript-sentences/batch-update");
    }

    RecordingPlayer player;
    RecordingLearningConfig learning;
    RecordingTranslations translations;
    RecordingOffline offline;
    QList<EditableSentence> baseline;
    std::unique_ptr<TranscriptSentencesRepository> sentencesRepo;
    std::unique_ptr<TranscriptRepository> transcriptsRepo;
};

TEST(SubtitleEdits, NothingToSaveUnlessSomethingDiffers)
{
    const QList<EditableSentence> base{editable(1, "Hello", 0, 1000),
                                       editable(2, "world", 1000, 2000, 1)};
    EXPECT_FALSE(hasSubtitleEdits(base, base, {}));
    // Copies with equal content, in another order, are no edit either.
    EXPECT_FALSE(hasSubtitleEdits(base, {base.at(1).copy(), base.at(0).copy()}, {}));
    EXPECT_TRUE(hasSubtitleEdits(base, base, {2}));

    const auto changed = [&](auto change) {
        QList<EditableSentence> edited = base;
        change(edited[1]);
        return hasSubtitleEdits(base, edited, {});
    };
    EXPECT_TRUE(changed([](EditableSentence &s) { s.text = QStringLiteral("World"); }));
    EXPECT_TRUE(changed([](EditableSentence &s) { s.words[0].pinyin = QStringLiteral("p"); }));
    EXPECT_TRUE(changed([](EditableSentence &s) { s.beginTime = 1001; }));
    EXPECT_TRUE(changed([](EditableSentence &s) { s.endTime = 1999; }));
    EXPECT_TRUE(changed([](EditableSentence &s) { s.speakerId.reset(); }));
    EXPECT_TRUE(changed([](EditableSentence &s) { s.id.reset(); }));
    EXPECT_TRUE(changed([](EditableSentence &s) { s.id = 77; }));
    // What is not saved is no edit.
    EXPECT_FALSE(changed([](EditableSentence &s) { s.isNew = true; }));
}

TEST_F(SubtitleSaveSessionTest, SendsChangedAndNewSentencesInOneBatch)
{
    QList<EditableSentence> edited = baseline;
    edited[0].words[0].pinyin = QStringLiteral("ni hao");
    edited[0].words[0].chunkId = 2;
    edited[0].speakerId = 3;
    edited[0].rebuildText();
    edited[0].text = QStringLiteral("Hello there.");
    EditableSentence split = editable(0, "there", 500, 1000);
    split.id.reset();
    split.sentenceId.reset();
    split.isNew = true;
    edited.insert(1, split);
    edited.removeAt(3); // sentence 3 deleted

    const Sentence first = stored(edited.at(0), 1);
    const Sentence created = stored(split, 5);
    server.on("POST", "/transcript-sentences/batch-update", {savedAnswer({first, created})});
    learning.index = 6;

    auto session = makeSession();
    const SubtitleSaveResult result = awaitTask(session->save({3}, edited));
    EXPECT_EQ(result, (SubtitleSaveResult{false, true}));

    ASSERT_EQ(batches().size(), 1);
    const json::Value body = batches().at(0).jsonBody();
    const json::Value expected = json::parse(R"({
        "subtitleId": 942,
        "sentences": [
          {"sentenceId": 1, "text": "Hello there.",
           "words": [{"text": "Hello", "begin_time": 0.0, "end_time": 1000.0, "punctuation": ".",
                      "pinyin": "ni hao", "chunkId": 2}],
           "beginTime": 0.0, "endTime": 1000.0, "speakerId": 3},
          {"text": "there.",
           "words": [{"text": "there", "begin_time": 500.0, "end_time": 1000.0,
                      "punctuation": "."}],
           "beginTime": 500.0, "endTime": 1000.0}
        ],
        "deletedSentenceIds": [3]
    })");
    EXPECT_EQ(body, expected) << batches().at(0).body.toStdString();
    // Key order of one sentence entry as sent.
    const QByteArray raw = batches().at(0).body;
    EXPECT_LT(raw.indexOf("\"sentenceId\":1"), raw.indexOf("\"text\":\"Hello there.\""));
    EXPECT_LT(raw.indexOf("\"beginTime\":0"), raw.indexOf("\"speakerId\":3"));

    // The player follows and keeps the sentence under the engine's position current.
    ASSERT_EQ(player.replacedBatches.size(), 1);
    EXPECT_EQ(player.replacedBatches.at(0).first, (QSet<qint64>{3, 1}));
    EXPECT_EQ(player.replacedBatches.at(0).second, (QList<Sentence>{first, created}));
    EXPECT_EQ(learning.resolvedPositions, QList<MediaDuration>{12500ms});
    EXPECT_EQ(learning.currentIndices, QList<int>{6});

    // Not downloaded: the offline copy is asked about but not touched.
    EXPECT_EQ(offline.syncChecks, QList<qint64>{kTranscriptId});
    EXPECT_TRUE(offline.sentencePatches.isEmpty());

    EXPECT_EQ(player.diagnosticEvents(),
              (QStringList{u"subtitle_save_started"_s, u"subtitle_save_completed"_s}));
    EXPECT_EQ(player.diagnostics.at(0).second, (json::Object{{"transcript_id", kTranscriptId}}));
    EXPECT_EQ(player.diagnostics.at(1).second,
              (json::Object{{"transcript_id", kTranscriptId}, {"result", "saved"}}));
}

TEST_F(SubtitleSaveSessionTest, RetranslatesOnlyChangedTextsTheUserDidNotTranslate)
{
    offline.downloaded = true;
    translations.userEdited = {104};
    translations.answer = {translation(1, " zh "), translation(5, "zh")};

    // 1 absorbs 2 (merge), 3 changes speaker only, 4's text changes but its translation was
    // edited by the user, and a new sentence is split off.
    QList<EditableSentence> edited = baseline;
    edited[0].text = QStringLiteral("Hello world.");
    edited.removeAt(1);
    edited[1].speakerId = 1;
    edited[2].text = QStringLiteral("Edited again.");
    EditableSentence split = editable(0, "tail", 4000, 4500);
    split.id.reset();
    split.sentenceId.reset();
    edited.append(split);

    const QList<Sentence> saved{stored(edited.at(0), 1), stored(edited.at(1), 3),
                                stored(edited.at(2), 4), stored(split, 5)};
    server.on("POST", "/transcript-sentences/batch-update", {savedAnswer(saved)});

    auto session = makeSession();
    const SubtitleSaveResult result = awaitTask(session->save({2}, edited));
    EXPECT_EQ(result, (SubtitleSaveResult{false, true}));

    const json::Value body = batches().at(0).jsonBody();
    EXPECT_EQ(body.as_object().at("sentences").as_array().size(), 4u);
    EXPECT_EQ(body.as_object().at("deletedSentenceIds"), json::Value(json::Array{2}));

    const QSet<qint64> replaced{2, 1, 3, 4};
    const QSet<qint64> stale{102, 101, 105};
    ASSERT_EQ(offline.sentencePatches.size(), 1);
    EXPECT_EQ(offline.sentencePatches.at(0).replacedIds, replaced);
    EXPECT_EQ(offline.sentencePatches.at(0).sentences, saved);
    EXPECT_EQ(offline.sentencePatches.at(0).staleKeys, stale);
    ASSERT_EQ(translations.removals.size(), 1);
    EXPECT_EQ(translations.removals.at(0), std::make_pair(stale, replaced));
    EXPECT_EQ(translations.retranslated, (QList<QList<qint64>>{{1, 5}}));
    // The answer's one language goes into the offline copy's translations.
    ASSERT_EQ(offline.translationPatches.size(), 1);
    EXPECT_EQ(offline.translationPatches.at(0).targetLanguage, QStringLiteral("zh"));
    EXPECT_EQ(offline.translationPatches.at(0).sentences, translations.answer);
}

TEST_F(SubtitleSaveSessionTest, RetranslationAnswersThatCannotBeStored)
{
    const struct
    {
        QList<TranslateSentence> answer;
        bool fail;
        std::optional<QString> switchTo;
    } cases[] = {
        {{}, false, std::nullopt},
        {{translation(1, "zh"), translation(5, "en")}, false, std::nullopt},
        {{translation(1, " ")}, false, std::nullopt},
        {{translation(1, "zh")}, false, QStringLiteral("en")},
        {{}, true, std::nullopt},
    };
    int round = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(round++);
        offline = RecordingOffline();
        offline.downloaded = true;
        player.diagnostics.clear();
        translations.targetLanguage = QStringLiteral("zh");
        translations.answer = c.answer;
        translations.failRetranslation = c.fail;
        translations.switchLanguageOnRetranslate = c.switchTo;
        QList<EditableSentence> edited = baseline;
        edited[0].text = QStringLiteral("Changed.");
        server.on("POST", "/transcript-sentences/batch-update",
                  {savedAnswer({stored(edited.at(0), 1)})});
        auto session = makeSession();
        EXPECT_TRUE(awaitTask(session->save({}, edited)).retranslating);
        EXPECT_TRUE(offline.translationPatches.isEmpty());
        QStringList expected{u"subtitle_save_started"_s, u"subtitle_save_completed"_s};
        if (c.fail)
            expected.append(QStringLiteral("subtitle_translation_sync_failed"));
        EXPECT_EQ(player.diagnosticEvents(), expected);
        if (c.fail) {
            EXPECT_EQ(player.diagnostics.last().second,
                      (json::Object{{"transcript_id", kTranscriptId},
                                    {"error_type", "std::runtime_error"}}));
        }
    }
}

TEST_F(SubtitleSaveSessionTest, AnotherTargetLanguageMeanwhileLeavesTranslationsAlone)
{
    QList<EditableSentence> edited = baseline;
    edited[0].text = QStringLiteral("Changed.");
    const Sentence saved = stored(edited.at(0), 1);
    server.on("POST", "/transcript-sentences/batch-update", [&](const RecordedRequest &) {
        translations.targetLanguage = QStringLiteral("en");
        return savedAnswer({saved});
    });
    auto session = makeSession();
    const SubtitleSaveResult result = awaitTask(session->save({}, edited));
    EXPECT_EQ(result, (SubtitleSaveResult{false, false}));
    EXPECT_TRUE(translations.removals.isEmpty());
    EXPECT_TRUE(translations.retranslated.isEmpty());
    // The player still follows.
    EXPECT_EQ(player.replacedBatches.size(), 1);
}

TEST_F(SubtitleSaveSessionTest, OfflineCopyOutcomes)
{
    const struct
    {
        bool downloaded;
        bool writesSucceed;
        bool failWrites;
        bool localSyncFailed;
        int patches;
        bool failureRecorded;
    } cases[] = {
        {false, true, false, false, 0, false},
        {true, true, false, false, 1, false},
        {true, false, false, true, 1, false},
        {true, true, true, true, 1, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.downloaded << c.writesSucceed << c.failWrites);
        offline = RecordingOffline();
        offline.downloaded = c.downloaded;
        offline.writesSucceed = c.writesSucceed;
        offline.failWrites = c.failWrites;
        player.diagnostics.clear();
        QList<EditableSentence> edited = baseline;
        edited[1].speakerId = 9;
        server.on("POST", "/transcript-sentences/batch-update",
                  {savedAnswer({stored(edited.at(1), 2)})});
        auto session = makeSession();
        const SubtitleSaveResult result = awaitTask(session->save({}, edited));
        // A speaker-only change is not translated again.
        EXPECT_EQ(result, (SubtitleSaveResult{c.localSyncFailed, false}));
        EXPECT_EQ(offline.sentencePatches.size(), c.patches);
        EXPECT_EQ(player.diagnosticEvents().contains(u"subtitle_offline_sync_failed"_s),
                  c.failureRecorded);
        EXPECT_EQ(player.diagnostics.last().second.at("result"),
                  json::Value(c.localSyncFailed ? "local_sync_failed" : "saved"));
    }
    EXPECT_TRUE(translations.retranslated.isEmpty());
    // The speaker-only change cleared nothing but the replaced sentence.
    EXPECT_EQ(translations.removals.last(), std::make_pair(QSet<qint64>{}, QSet<qint64>{2}));
}

TEST_F(SubtitleSaveSessionTest, TwoQuickSavesSendOneBatch)
{
    QList<EditableSentence> edited = baseline;
    edited[0].text = QStringLiteral("Changed.");
    server.on("POST", "/transcript-sentences/batch-update",
              {ServerResponse::held(savedAnswer({stored(edited.at(0), 1)}))});
    auto session = makeSession();
    auto firstTask = session->save({}, edited);
    auto secondTask = session->save({}, edited);
    ASSERT_TRUE(server.waitForRequests(1));
    ASSERT_TRUE(waitUntil([&] { return server.heldCount() == 1; }, 5000));
    EXPECT_EQ(server.releaseHeld(), 1);
    const SubtitleSaveResult first = awaitTask(std::move(firstTask));
    const SubtitleSaveResult second = awaitTask(std::move(secondTask));
    EXPECT_EQ(first, second);
    // After success the stored result comes back without a request.
    EXPECT_EQ(awaitTask(session->save({}, edited)), first);
    EXPECT_EQ(batches().size(), 1);
    EXPECT_EQ(player.replacedBatches.size(), 1);
}

TEST_F(SubtitleSaveSessionTest, FailureBeforeTheCommitIsSentAgain)
{
    QList<EditableSentence> edited = baseline;
    edited[0].text = QStringLiteral("Changed.");
    server.on("POST", "/transcript-sentences/batch-update",
              {ServerResponse::json(
                   200, json::Object{{"success", false}, {"message", "Subtitle locked"}}),
               savedAnswer({stored(edited.at(0), 1)})});
    auto session = makeSession();
    try {
        awaitTask(session->save({}, edited));
        ADD_FAILURE() << "saved";
    } catch (const PlainException &error) {
        EXPECT_EQ(error.message(), QStringLiteral("Subtitle locked"));
    }
    EXPECT_FALSE(session->isCommitted());
    EXPECT_EQ(player.diagnosticEvents(),
              (QStringList{u"subtitle_save_started"_s, u"subtitle_save_failed"_s}));
    EXPECT_EQ(
        player.diagnostics.last().second,
        (json::Object{{"transcript_id", kTranscriptId}, {"error_type", "velmo::PlainException"}}));

    EXPECT_EQ(awaitTask(session->save({}, edited)).localSyncFailed, false);
    EXPECT_EQ(batches().size(), 2);
    EXPECT_TRUE(session->isCommitted());
}

TEST_F(SubtitleSaveSessionTest, FailureAfterTheCommitIsKept)
{
    translations.failRemoval = true;
    QList<EditableSentence> edited = baseline;
    edited[0].text = QStringLiteral("Changed.");
    server.on("POST", "/transcript-sentences/batch-update",
              {savedAnswer({stored(edited.at(0), 1)})});
    auto session = makeSession();
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            awaitTask(session->save({}, edited));
            ADD_FAILURE() << "saved";
        } catch (const std::runtime_error &error) {
            EXPECT_STREQ(error.what(), "translation state broken");
        }
    }
    EXPECT_TRUE(session->isCommitted());
    EXPECT_EQ(batches().size(), 1);
    EXPECT_EQ(player.diagnosticEvents().count(u"subtitle_save_failed"_s), 1);
}

TEST_F(SubtitleSaveSessionTest, RefusesWhenTheEditorNoLongerOwnsTheTranscript)
{
    QList<EditableSentence> edited = baseline;
    edited[0].text = QStringLiteral("Changed.");
    server.on("POST", "/transcript-sentences/batch-update",
              {savedAnswer({stored(edited.at(0), 1)})});
    auto session = makeSession();
    const auto expectRefused = [&] {
        try {
            awaitTask(session->save({}, edited));
            ADD_FAILURE() << "saved";
        } catch (const BadStateException &error) {
            EXPECT_EQ(error.message(), QStringLiteral("The editor no longer owns this transcript"));
        }
    };
    player.openOn(7);
    expectRefused();
    player.openOn(kTranscriptId);
    player.closed = true;
    expectRefused();
    player.closed = false;
    player.open = false;
    expectRefused();
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_EQ(player.diagnosticEvents(),
              (QStringList{u"subtitle_save_failed"_s, u"subtitle_save_failed"_s,
                           u"subtitle_save_failed"_s}));

    // Back on the transcript, the user can try again.
    player.open = true;
    EXPECT_FALSE(awaitTask(session->save({}, edited)).localSyncFailed);
    EXPECT_EQ(batches().size(), 1);
}

TEST_F(SubtitleSaveSessionTest, SubtitleIdFromTheServerWhenTheTranscriptHasNone)
{
    QList<EditableSentence> edited = baseline;
    edited[0].text = QStringLiteral("Changed.");
    server.on("POST", "/transcript-sentences/batch-update",
              {savedAnswer({stored(edited.at(0), 1)})});
    Transcript bare;
    bare.id = kTranscriptId;
    bare.name = QStringLiteral("talk");
    Transcript full = bare;
    TranscriptSubtitle subtitle;
    subtitle.id = 555;
    subtitle.speakerNames = StringMap{{QStringLiteral("0"), QStringLiteral("Ann")}};
    full.subtitle = subtitle;
    server.on("GET", "/transcript/42",
              {ServerResponse::envelope(bare.toJson()), ServerResponse::envelope(full.toJson())});

    auto session = makeSession(false);
    try {
        awaitTask(session->save({}, edited));
        ADD_FAILURE() << "saved";
    } catch (const PlainException &error) {
        EXPECT_EQ(error.message(), QStringLiteral("Subtitle not found"));
    }
    EXPECT_TRUE(batches().isEmpty());
    EXPECT_TRUE(player.subtitles.isEmpty());

    awaitTask(session->save({}, edited));
    ASSERT_EQ(batches().size(), 1);
    EXPECT_EQ(batches().at(0).jsonBody().as_object().at("subtitleId"), json::Value(555));
    EXPECT_EQ(player.subtitles, QList<TranscriptSubtitle>{subtitle});
    EXPECT_EQ(server.requestsTo("/transcript/42").size(), 2);
}

TEST_F(SubtitleSaveSessionTest, WithoutLearningConfigOrTranslationsTheSaveStillCompletes)
{
    QList<EditableSentence> edited = baseline;
    edited[0].text = QStringLiteral("Changed.");
    server.on("POST", "/transcript-sentences/batch-update",
              {savedAnswer({stored(edited.at(0), 1)})});
    SubtitleSaveSession session(baseline, nullptr, offline, player, *sentencesRepo, transcript(),
                                *transcriptsRepo, nullptr);
    EXPECT_EQ(awaitTask(session.save({}, edited)), (SubtitleSaveResult{false, false}));

    // A closed learning configuration is left alone.
    learning.closed = true;
    learning.index = 3;
    auto second = makeSession();
    server.on("POST", "/transcript-sentences/batch-update",
              {savedAnswer({stored(edited.at(0), 1)})});
    awaitTask(second->save({}, edited));
    EXPECT_TRUE(learning.currentIndices.isEmpty());
}

} // namespace
} // namespace velmo::testing
