#include "model_test_support.h"
#include "shared/exception/speech_evaluation_uncertain_exception.h"
#include "shared/models/practice/retelling.h"
#include "shared/models/practice/retelling_voice.h"
#include "shared/models/practice/speech_evaluation.h"
#include "shared/models/practice/speech_evaluation_dialect.h"

#include <concepts>
#include <gtest/gtest.h>

using namespace velmo;
using namespace velmo::testing;

namespace {

// "think about": a scored word with every detail, and one left with only its required fields.
SpeechEvaluationResult spokenSentence()
{
    WordScore think;
    think.word = QStringLiteral("think");
    think.score = 82.5;
    think.pronunciation = 80.0;
    think.phonemes = QList<Phoneme>{{QStringLiteral("θ"), QStringLiteral("th"), 61.0, std::nullopt},
                                    {QStringLiteral("ɪ"), QString(), 90.0, 2}};
    think.readType = 0;
    think.beginIndex = 0;
    think.phonics = QList<Phonic>{{QStringLiteral("th"), {QStringLiteral("θ")}, 61.0},
                                  {QStringLiteral("ink"), {}, 88.0}};
    think.stress = QList<StressInfo>{{QStringLiteral("θɪŋk"), QStringLiteral("think"), 1, 1, 82.0}};
    think.pause = PauseInfo{120, 1};
    think.toneStats = ToneStats{QStringLiteral("4"), 55.5};
    think.linkable = 1;
    think.linked = 1;
    think.linkableType = 2;
    think.prominence = 3;
    think.symbolPinyin = QStringLiteral("");

    WordScore about;
    about.word = QStringLiteral("about");
    about.score = 70.0;
    about.beginIndex = WordScore::kUnknownBeginIndex;

    SpeechEvaluationResult result{88.0,           85.5,         90.0,         100.0,
                                  {think, about}, std::nullopt, std::nullopt, std::nullopt};
    const LiaisonWord first{QStringLiteral("think"), 0};
    const LiaisonWord second{QStringLiteral("about"), 1};
    result.liaison = QList<Liaison>{{first, second, QStringLiteral("k"), QStringLiteral("ə"), 2}};
    return result;
}

} // namespace

TEST(SpeechEvaluation, WrittenWithSnakeCaseKeys)
{
    const SpeechEvaluationResult result = spokenSentence();
    EXPECT_EQ(
        writtenText(result),
        QByteArray(
            R"({"overall":88.0,"pronunciation":85.5,"fluency":90.0,"integrity":100.0,"words":[)"
            R"({"word":"think","score":82.5,"pronunciation":80.0,"tone":null,"phonemes":[)"
            R"({"phoneme":"θ","alpha":"th","pronunciation":61.0,"tone":null},{"phoneme":"ɪ","alpha":"","pronunciation":90.0,"tone":2}],)"
            R"("read_type":0,"begin_index":0,"phonics":[{"spell":"th","phoneme":["θ"],"overall":61.0},{"spell":"ink","phoneme":[],"overall":88.0}],)"
            R"("stress":[{"phonetic":"θɪŋk","spell":"think","stress":1,"ref_stress":1,"overall":82.0}],)"
            R"("pause":{"duration":120,"type":1},"tone_stats":{"ref_tone":"4","tone_score":55.5},)"
            R"("linkable":1,"linked":1,"linkable_type":2,"prominence":3,"symbol_pinyin":""},)"
            R"({"word":"about","score":70.0,"pronunciation":null,"tone":null,"phonemes":null,"read_type":null,)"
            R"("begin_index":999,"phonics":null,"stress":null,"pause":null,"tone_stats":null,"linkable":null,)"
            R"("linked":null,"linkable_type":null,"prominence":null,"symbol_pinyin":null}],)"
            R"("liaison":[{"first":{"word":"think","index":0},"second":{"word":"about","index":1},)"
            R"("first_phoneme":"k","second_phoneme":"ə","linkable_type":2}],"plosion":null,"audioUrl":null})"));
    EXPECT_EQ(keysOf(result.words.at(1).toJson()).size(), 16u);
    EXPECT_TRUE(
        result.words.at(0).toString().contains(QStringLiteral("readType: 0, beginIndex: 0,")));
}

TEST(SpeechEvaluation, NullLinksDifferFromNoLinksAndKindsStayApart)
{
    SpeechEvaluationResult none = spokenSentence();
    none.liaison.reset();
    SpeechEvaluationResult empty = none;
    empty.liaison = QList<Liaison>{};
    empty.plosion = QList<Plosion>{};
    EXPECT_NE(none, empty);
    EXPECT_TRUE(none.toJson().at("liaison").is_null());
    EXPECT_EQ(empty.toJson().at("plosion"), json::Value(json::Array{}));

    // Same fields, same JSON, different kinds of link that never compare.
    const Liaison liaison = spokenSentence().liaison->at(0);
    const Plosion plosion{liaison.first, liaison.second, liaison.firstPhoneme,
                          liaison.secondPhoneme, liaison.linkableType};
    static_assert(!std::equality_comparable_with<Liaison, Plosion>);
    EXPECT_EQ(liaison.toJson(), plosion.toJson());
    EXPECT_TRUE(plosion.toString().startsWith(
        QStringLiteral("Plosion(first: LiaisonWord(word: think, index: 0),")));
    EXPECT_TRUE(liaison.toString().startsWith(QStringLiteral("Liaison(")));

    // A changed copy shares everything it did not change.
    const SpeechEvaluationResult original = spokenSentence();
    SpeechEvaluationResult withAudio = original;
    withAudio.audioUrl = QStringLiteral("https://media.example/eval/1.mp3");
    EXPECT_EQ(withAudio.words.constData(), original.words.constData());
    EXPECT_NE(withAudio, original);
}

TEST(SpeechEvaluation, SignatureReadsTextsAndHidesCredentials)
{
    const SpeechEvaluationSig sig = readJson<SpeechEvaluationSig>(
        R"({"sig":"{\"timestamp\":\"1717000000\",\"sig\":\"c2VjcmV0\"}","appKey":"a-91f2","coreType":"sent.eval.promax","extra":1})");
    EXPECT_EQ(sig.coreType, QStringLiteral("sent.eval.promax"));
    EXPECT_EQ(keysOf(sig.toJson()), (std::vector<std::string>{"sig", "appKey", "coreType"}));
    EXPECT_EQ(SpeechEvaluationSig::fromJson(json::Value(sig.toJson())), sig);
    const QString text = sig.toString();
    EXPECT_FALSE(text.contains(QStringLiteral("a-91f2")));
    EXPECT_FALSE(text.contains(QStringLiteral("c2VjcmV0")));
    EXPECT_TRUE(text.contains(QStringLiteral("coreType: sent.eval.promax")));

    expectEachFails({
        {"app key as number",
         reading<SpeechEvaluationSig>(R"({"sig":"s","appKey":42,"coreType":"c"})"), Failure::type},
        {"no signature", reading<SpeechEvaluationSig>(R"({"appKey":"k","coreType":"c"})"),
         Failure::type},
        {"null core type",
         reading<SpeechEvaluationSig>(R"({"sig":"s","appKey":"k","coreType":null})"),
         Failure::type},
    });
}

TEST(SpeechEvaluation, DialectCodesAndTheUncertainOutcome)
{
    EXPECT_EQ(speechEvaluationDialectCode(SpeechEvaluationDialect::unspecified), std::nullopt);
    EXPECT_EQ(speechEvaluationDialectCode(SpeechEvaluationDialect::enUs), QStringLiteral("en_us"));
    EXPECT_EQ(speechEvaluationDialectCode(SpeechEvaluationDialect::enBr), QStringLiteral("en_br"));
    EXPECT_EQ(speechEvaluationDialectCodec().tryDecode(QStringLiteral("enBr")),
              SpeechEvaluationDialect::enBr);
    EXPECT_EQ(speechEvaluationDialectCodec().tryDecode(QStringLiteral("en_br")), std::nullopt);

    try {
        throw SpeechEvaluationUncertainException();
    } catch (const std::exception &error) {
        EXPECT_STREQ(error.what(), "");
        EXPECT_NE(dynamic_cast<const SpeechEvaluationUncertainException *>(&error), nullptr);
    }
}

TEST(Retelling, MessageKeepsDeviceFieldsOutOfItsJson)
{
    const RetellingSessionMessage bare = readJson<RetellingSessionMessage>(
        R"({"role":"user","localPath":"/tmp/clip.wav","provisional":true,"liveTurnSequence":4})");
    RetellingSessionMessage expected;
    expected.role = RetellingSessionMessage::userRole();
    EXPECT_EQ(bare, expected);
    EXPECT_EQ(
        writtenText(bare),
        QByteArray(
            R"({"role":"user","content":"","mode":null,"interactionMode":null,"responseStatus":null,)"
            R"("turnId":null,"turnIndex":null,"audioUrl":null,"audioPlayUrl":null,"durationSeconds":null,)"
            R"("suggestion":null})"));

    const QByteArray full =
        R"({"role":"coach","content":"Nice!","mode":"speech","interactionMode":"conversation","responseStatus":"interrupted",)"
        R"("turnId":31,"turnIndex":2,"audioUrl":"retell/31.mp3","audioPlayUrl":"https://cdn.example/retell/31.mp3",)"
        R"("durationSeconds":4,"suggestion":{"original":"I go","replacement":"I went","reason":"past"}})";
    const RetellingSessionMessage message = RetellingSessionMessage::fromJson(json::parse(full));
    EXPECT_EQ(writtenText(message), full);

    // The live session's own fields take part in equality and the text form.
    RetellingSessionMessage draft = message;
    draft.provisional = true;
    draft.liveTurnSequence = 9;
    EXPECT_NE(draft, message);
    EXPECT_EQ(draft.toJson(), message.toJson());
    EXPECT_TRUE(
        draft.toString().contains(QStringLiteral("liveTurnSequence: 9, provisional: true,")));

    const RetellingExpressionSuggestion empty =
        readJson<RetellingExpressionSuggestion>(R"({"reason":null})");
    EXPECT_EQ(empty, RetellingExpressionSuggestion());
    EXPECT_EQ(writtenText(empty), QByteArray(R"({"original":"","replacement":"","reason":""})"));

    const RetellingSession session = readJson<RetellingSession>("{}");
    EXPECT_EQ(writtenText(session), QByteArray(R"({"messages":null,"opening":null})"));
    EXPECT_NE(session, readJson<RetellingSession>(R"({"messages":[]})"));
}

TEST(Retelling, SpokenTurnsAndBadMessages)
{
    const struct
    {
        std::optional<QString> mode;
        bool voice;
    } modes[] = {{QStringLiteral("speech"), true},
                 {QStringLiteral("Speech"), false},
                 {QStringLiteral("text"), false},
                 {std::nullopt, false}};
    for (const auto &entry : modes) {
        RetellingSessionMessage message;
        message.mode = entry.mode;
        EXPECT_EQ(message.isVoice(), entry.voice)
            << entry.mode.value_or(QStringLiteral("<null>")).toStdString();
    }

    expectEachFails({
        {"no role", reading<RetellingSessionMessage>(R"({"content":"hi"})"), Failure::type},
        {"content as number", reading<RetellingSessionMessage>(R"({"role":"user","content":3})"),
         Failure::type},
        {"turn id as text", reading<RetellingSessionMessage>(R"({"role":"user","turnId":"3"})"),
         Failure::type},
        {"suggestion as text",
         reading<RetellingSessionMessage>(R"({"role":"coach","suggestion":"say it"})"),
         Failure::type},
        {"a bad message fails the session",
         reading<RetellingSession>(R"({"messages":[{"role":"user"},{}]})"), Failure::type},
    });
}

TEST(RetellingVoices, CatalogKeepsUsableTrimmedVoices)
{
    const RetellingVoiceCatalog catalog = readJson<RetellingVoiceCatalog>(
        R"({"voices":[7,{"label":"No id"},{"voiceId":"  "},{"voiceId":" longxiaochun_v2 ","labelZh":" 龙小淳 ","label":"Chun",)"
        R"("trait":" Warm ","coverUrl":" https://cdn.example/v.png "},null,"x",{"voiceId":"loongbella","gender":"male"}],)"
        R"("defaultVoiceId":"longanqian_v3.1"})");
    ASSERT_EQ(catalog.voices.size(), 2);
    const RetellingCoachVoice &voice = catalog.voices.at(0);
    EXPECT_EQ(voice.voiceId, QStringLiteral("longxiaochun_v2"));
    EXPECT_EQ(voice.gender, QStringLiteral("female"));
    EXPECT_EQ(voice.labelZh, QStringLiteral("龙小淳"));
    EXPECT_EQ(voice.trait, QStringLiteral("Warm"));
    EXPECT_EQ(voice.coverUrl, QStringLiteral("https://cdn.example/v.png"));
    EXPECT_EQ(catalog.voices.at(1).gender, QStringLiteral("male"));
    EXPECT_EQ(catalog.voices.at(1).coverUrl, std::nullopt);

    // The interface language "zh" alone picks the Chinese texts, even when they are empty.
    EXPECT_EQ(voice.labelForLanguage(QStringLiteral("zh")), QStringLiteral("龙小淳"));
    EXPECT_EQ(voice.labelForLanguage(QStringLiteral("zh_TW")), QStringLiteral("Chun"));
    EXPECT_EQ(voice.traitForLanguage(QStringLiteral("zh")), QString());
    EXPECT_EQ(voice.traitForLanguage(QStringLiteral("en")), QStringLiteral("Warm"));

    EXPECT_TRUE(readJson<RetellingVoiceCatalog>(R"({"voices":null})").voices.isEmpty());
    expectEachFails({
        {"voices not a list", reading<RetellingVoiceCatalog>(R"({"voices":{}})"), Failure::type},
        {"default not text", reading<RetellingVoiceCatalog>(R"({"voices":[],"defaultVoiceId":3})"),
         Failure::type},
        {"label not text",
         reading<RetellingVoiceCatalog>(R"({"voices":[{"voiceId":"a","label":1}]})"),
         Failure::type},
    });
}

TEST(RetellingVoices, ResolvesAKnownVoiceOrTheDefault)
{
    RetellingCoachVoice known;
    known.voiceId = QStringLiteral("longxiaochun_v2");
    const QList<RetellingCoachVoice> voices{known};
    const struct
    {
        const char *name;
        std::optional<QString> id;
        QList<RetellingCoachVoice> voices;
        QString expected;
    } cases[] = {
        {"no id", std::nullopt, voices, QStringLiteral("longanqian_v3.1")},
        {"empty id", QString(), {}, QStringLiteral("longanqian_v3.1")},
        {"no list", QStringLiteral("anything"), {}, QStringLiteral("anything")},
        {"known", QStringLiteral("longxiaochun_v2"), voices, QStringLiteral("longxiaochun_v2")},
        {"unknown", QStringLiteral("gone_v1"), voices, QStringLiteral("longanqian_v3.1")},
        {"compared exactly", QStringLiteral(" longxiaochun_v2"), voices,
         QStringLiteral("longanqian_v3.1")},
    };
    for (const auto &entry : cases) {
        SCOPED_TRACE(entry.name);
        EXPECT_EQ(resolveRetellingCoachVoiceId(entry.id, entry.voices), entry.expected);
    }
    EXPECT_EQ(resolveRetellingCoachVoiceId(QStringLiteral("gone"), voices, QStringLiteral("mine")),
              QStringLiteral("mine"));
}
