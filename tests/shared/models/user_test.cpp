#include "model_test_support.h"
#include "shared/models/oss/sts_token.h"
#include "shared/models/user/user.h"

#include <gtest/gtest.h>

using namespace velmo;
using namespace velmo::testing;

namespace {

// A signed-in user as the server sends it, keys in written order, settings without server-held
// player defaults (those remember which keys arrived and so never read back equal).
const char kUserText[] =
    R"({"id":"u_81f2","name":"learner_81f2","nickname":"Mia","showVideoWatermark":false,)"
    R"("accounts":[{"id":"acc_1","accountId":"1093847561","providerId":"google"},)"
    R"({"id":"acc_2","accountId":"oX9_wechat","providerId":"wechat"}],)"
    R"("userSetting":{"nativeLanguage":"zh","aiLanguage":"en","learningLanguageList":["ja","en"],"splitDuration":240,)"
    R"("goal":1200,"ttsVoicePreferences":{"ja":"ja-JP-NanamiNeural","en":"en-US-AvaNeural"},"bookTtsSource":"local",)"
    R"("bookTtsPreferences":{"readerUsePagedMode":true,"readerShowTranslation":false,"ttsSpeed":1.25,)"
    R"("ttsLanguageByTranscript":{"42":"ja"},"localVoiceByLanguage":{"ja":{"voiceId":"jvs-003","modelId":"vits-ja"},)"
    R"("en":{"voiceId":"amy","modelId":null}}},"defaultTranscriptionLanguage":"ja","detectContentBlocks":null,)"
    R"("learningDefaults":null,"aiPreferences":{"sentenceQuickQuestions":null,)"
    R"("sentenceQuickQuestionItems":[{"question":"Explain the grammar of this sentence.","title":"Grammar"},)"
    R"({"question":"Give me two more examples."}],"wordDetailSectionOrders":{"ja":["context","word-forms"],"en":[]}}},)"
    R"("avatar":"https://cdn.example.com/a/81f2.png","mobile":"+86 138 0000 0000","email":"mia@example.com",)"
    R"("applyDeleteAt":"2026-05-01T08:30:00.000Z","learningLanguageLevels":[{"languageCode":"ja","level":1},)"
    R"({"languageCode":"en","level":3}]})";

} // namespace

TEST(User, RealisticUserReadsAndWritesBackUnchanged)
{
    const User user = readJson<User>(kUserText);
    EXPECT_FALSE(user.showVideoWatermark);
    ASSERT_TRUE(user.accounts && user.userSetting && user.learningLanguageLevels);
    EXPECT_EQ(user.accounts->at(1).providerId, QStringLiteral("wechat"));
    EXPECT_EQ(user.learningLanguageLevels->at(1).level, 3);
    EXPECT_EQ(user.applyDeleteAt, DateTime::parse(QStringLiteral("2026-05-01T08:30:00Z")));

    const UserSetting &setting = *user.userSetting;
    EXPECT_EQ(setting.learningLanguageList,
              (QStringList{QStringLiteral("ja"), QStringLiteral("en")}));
    EXPECT_EQ(setting.ttsVoicePreferences.value(QStringLiteral("en")),
              QStringLiteral("en-US-AvaNeural"));
    EXPECT_EQ(setting.bookTtsPreferences.ttsSpeed, 1.25);
    EXPECT_EQ(setting.bookTtsPreferences.ttsLanguageByTranscript.value(
                  BookTtsPreferences::transcriptKey(42)),
              QStringLiteral("ja"));
    EXPECT_EQ(setting.bookTtsPreferences.localVoiceByLanguage.value(QStringLiteral("en")),
              (BookTtsLocalVoicePreference{QStringLiteral("amy"), std::nullopt}));
    ASSERT_TRUE(setting.aiPreferences && setting.aiPreferences->wordDetailSectionOrders);
    EXPECT_EQ(setting.aiPreferences->wordDetailSectionOrders->value(QStringLiteral("en")),
              QStringList{});

    EXPECT_EQ(writtenText(user), QByteArray(kUserText));
    EXPECT_EQ(User::fromJson(json::Value(user.toJson())), user);

    // A local deletion time reads back local, and equal.
    User local = user;
    local.applyDeleteAt = DateTime::parse(QStringLiteral("2026-05-01T08:30:00"));
    ASSERT_FALSE(local.applyDeleteAt->isUtc());
    EXPECT_EQ(User::fromJson(json::Value(local.toJson())), local);
    EXPECT_NE(local, user);

    User reordered = user;
    std::swap((*reordered.accounts)[0], (*reordered.accounts)[1]);
    EXPECT_NE(reordered, user);

    EXPECT_TRUE(user.toString().startsWith(
        QStringLiteral("User(id: u_81f2, name: learner_81f2, nickname: Mia, ")));
}

TEST(User, RequiredKeysAloneAndNullsStayApartFromEmptyLists)
{
    const User user = readJson<User>(R"({"id":"u1","name":"n1"})");
    User built;
    built.id = QStringLiteral("u1");
    built.name = QStringLiteral("n1");
    EXPECT_EQ(user, built);
    EXPECT_TRUE(user.showVideoWatermark);
    EXPECT_EQ(writtenText(user),
              QByteArray(R"({"id":"u1","name":"n1","nickname":null,"showVideoWatermark":true,)"
                         R"("accounts":null,"userSetting":null,"avatar":null,"mobile":null,)"
                         R"("email":null,"applyDeleteAt":null,"learningLanguageLevels":null})"));

    EXPECT_TRUE(
        readJson<User>(R"({"id":"u1","name":"n1","showVideoWatermark":null})").showVideoWatermark);
    const User empty =
        readJson<User>(R"({"id":"u1","name":"n1","accounts":[],"learningLanguageLevels":[]})");
    EXPECT_EQ(empty.accounts, QList<Account>{});
    EXPECT_EQ(empty.learningLanguageLevels, QList<LearningLanguageLevel>{});
    EXPECT_NE(empty, user);
    EXPECT_EQ(writtenText(empty).count("[]"), 2);

    EXPECT_EQ(readJson<LearningLanguageLevel>(R"({"languageCode":"ko","level":2.0})").level, 2);
}

TEST(User, ExceptionTextForm)
{
    EXPECT_EQ(UserException(QString()).toString(), QStringLiteral("UserException: "));
    const UserException failure(QStringLiteral("No user is signed in"));
    EXPECT_STREQ(failure.what(), "UserException: No user is signed in");
    EXPECT_EQ(failure.message(), QStringLiteral("No user is signed in"));
}

TEST(UserSetting, EmptyObjectGivesDefaultsAndTwelveKeys)
{
    const UserSetting setting = readJson<UserSetting>("{}");
    EXPECT_EQ(setting, UserSetting{});
    EXPECT_EQ(setting.nativeLanguage, QStringLiteral("zh"));
    EXPECT_EQ(setting.aiLanguage, QStringLiteral("zh"));
    EXPECT_EQ(setting.splitDuration, 180);
    EXPECT_EQ(setting.goal, 300);
    EXPECT_EQ(setting.bookTtsPreferences, BookTtsPreferences{});
    EXPECT_EQ(
        writtenText(setting),
        QByteArray(
            R"({"nativeLanguage":"zh","aiLanguage":"zh","learningLanguageList":[],"splitDuration":180,"goal":300,)"
            R"("ttsVoicePreferences":{},"bookTtsSource":null,"bookTtsPreferences":{"readerUsePagedMode":null,)"
            R"("readerShowTranslation":null,"ttsSpeed":null,"ttsLanguageByTranscript":{},"localVoiceByLanguage":{}},)"
            R"("defaultTranscriptionLanguage":null,"detectContentBlocks":null,"learningDefaults":null,"aiPreferences":null})"));
    EXPECT_EQ(readJson<UserSetting>(R"({"bookTtsPreferences":null,"nativeLanguage":null})"),
              setting);

    EXPECT_EQ(readJson<UserSetting>(R"({"goal":450.9})").goal, 450);
    EXPECT_EQ(readJson<UserSetting>(R"({"goal":null})").goal, 300);
}

TEST(UserSetting, MapsCompareByEntriesInAnyOrder)
{
    const auto setting = readJson<UserSetting>(
        R"({"ttsVoicePreferences":{"en":"a","ja":"b"},"bookTtsPreferences":{"localVoiceByLanguage":{"en":{"voiceId":"x"},"ja":{"voiceId":"y"}}}})");
    const auto swapped = readJson<UserSetting>(
        R"({"ttsVoicePreferences":{"ja":"b","en":"a"},"bookTtsPreferences":{"localVoiceByLanguage":{"ja":{"voiceId":"y"},"en":{"voiceId":"x"}}}})");
    EXPECT_EQ(swapped, setting);
    // Each keeps its own order when written.
    EXPECT_TRUE(writtenText(swapped).contains(R"({"ja":"b","en":"a"})"));

    const auto otherVoice = readJson<UserSetting>(
        R"({"ttsVoicePreferences":{"ja":"b","en":"a"},"bookTtsPreferences":{"localVoiceByLanguage":{"ja":{"voiceId":"y","modelId":"m"},"en":{"voiceId":"x"}}}})");
    EXPECT_NE(otherVoice, setting);
}

TEST(LearningDefaults, RemembersWhichKeysArrived)
{
    const UserSetting sparse = readJson<UserSetting>(
        R"({"learningDefaults":{"playLoopMode":null,"serverOnlyFlag":true}})");
    ASSERT_TRUE(sparse.learningDefaults);
    const LearningDefaults &defaults = *sparse.learningDefaults;
    EXPECT_FALSE(defaults.playLoopMode);
    EXPECT_EQ(defaults.presentKeys,
              (QSet<QString>{QStringLiteral("playLoopMode"), QStringLiteral("serverOnlyFlag")}));
    LearningDefaults fieldsOnly = defaults;
    fieldsOnly.presentKeys.clear();
    EXPECT_EQ(fieldsOnly, LearningDefaults{});
    EXPECT_NE(defaults, LearningDefaults{});

    EXPECT_TRUE(readJson<UserSetting>(R"({"learningDefaults":{}})")
                    .learningDefaults->presentKeys.isEmpty());
    EXPECT_FALSE(readJson<UserSetting>("{}").learningDefaults);

    // Written: the thirteen field keys, never the present keys; read back, all thirteen are
    // present.
    const LearningDefaults full = readJson<LearningDefaults>(
        R"({"playLoopMode":"singleSentence","singleSentenceLoopTargetCount":3.6,"fullLoopTargetCount":2,"showSubtitle":false,)"
        R"("subtitleDisplayMode":"clickToShow","subtitleHighlightColor":"#FFB020"})");
    EXPECT_EQ(full.singleSentenceLoopTargetCount, 3);
    const json::Object written = full.toJson();
    EXPECT_EQ(
        keysOf(written),
        (std::vector<std::string>{
            "playLoopMode", "singleSentenceLoopTargetCount", "singleSentenceLoopIntervalSeconds",
            "fullLoopTargetCount", "showSubtitle", "translateDisplayMode", "subtitleDisplayMode",
            "autoPlayWordPronunciation", "skipHiddenContent", "sentenceHighlightMode",
            "japaneseChunkFocus", "subtitleHighlightColor", "subtitleHighlightCustomColor"}));
    const LearningDefaults again = LearningDefaults::fromJson(json::Value(written));
    EXPECT_EQ(again.presentKeys.size(), 13);
    EXPECT_NE(again, full);
    LearningDefaults sameKeys = again;
    sameKeys.presentKeys = full.presentKeys;
    EXPECT_EQ(sameKeys, full);

    EXPECT_TRUE(defaults.toString().endsWith(
        QStringLiteral("presentKeys: [playLoopMode, serverOnlyFlag])")));
}

TEST(AiPreferences, EffectiveQuickQuestions)
{
    const auto effective = [](const char *text) {
        QStringList questions;
        for (const SentenceQuickQuestion &item :
             readJson<AiPreferences>(text).effectiveSentenceQuickQuestions())
            questions.append(item.question + QLatin1Char('|') +
                             item.title.value_or(QStringLiteral("-")));
        return questions;
    };
    EXPECT_EQ(
        effective(
            R"({"sentenceQuickQuestions":["old"],"sentenceQuickQuestionItems":[{"question":"new","title":"N"}]})"),
        QStringList{QStringLiteral("new|N")});
    EXPECT_EQ(effective(R"({"sentenceQuickQuestions":["old"],"sentenceQuickQuestionItems":[]})"),
              QStringList{});
    EXPECT_EQ(effective(R"({"sentenceQuickQuestions":["first"," first "]})"),
              (QStringList{QStringLiteral("first|-"), QStringLiteral(" first |-")}));
    EXPECT_EQ(effective("{}"), QStringList{});
}

TEST(AiPreferences, QuickQuestionValidityTitleAndWriting)
{
    const auto question = [](QString text, std::optional<QString> title = std::nullopt) {
        return SentenceQuickQuestion{std::move(text), std::move(title)};
    };
    const QString space = QStringLiteral(" ");
    struct Case
    {
        const char *name;
        SentenceQuickQuestion item;
        bool valid;
    };
    const Case cases[] = {
        {"plain", question(QStringLiteral("Why?")), true},
        {"spaces only", question(QStringLiteral("   ")), false},
        {"2000 units", question(QString(2000, QLatin1Char('q'))), true},
        {"2000 units with spaces around", question(space + QString(2000, QLatin1Char('q')) + space),
         true},
        {"2001 units", question(QString(2001, QLatin1Char('q'))), false},
        {"1000 surrogate pairs", question(QString::fromUtf8("😀").repeated(1000)), true},
        {"1001 surrogate pairs", question(QString::fromUtf8("😀").repeated(1001)), false},
        {"title of 50", question(QStringLiteral("q"), QString(50, QLatin1Char('t'))), true},
        {"title of 51", question(QStringLiteral("q"), QString(51, QLatin1Char('t'))), false},
        {"title of 52 trimming to 50",
         question(QStringLiteral("q"), space + QString(50, QLatin1Char('t')) + space), true},
        {"blank title", question(QStringLiteral("q"), QStringLiteral("   ")), true},
    };
    for (const Case &entry : cases)
        EXPECT_EQ(entry.item.isValid(), entry.valid) << entry.name;

    EXPECT_EQ(question(QStringLiteral(" Why? "), QStringLiteral("  ")).displayTitle(),
              QStringLiteral(" Why? "));
    EXPECT_EQ(question(QStringLiteral("Why?"), QStringLiteral(" Grammar ")).displayTitle(),
              QStringLiteral("Grammar"));
    EXPECT_EQ(question(QStringLiteral("Why?")).displayTitle(), QStringLiteral("Why?"));

    const SentenceQuickQuestion untitled = question(QStringLiteral("Why?"));
    EXPECT_EQ(writtenText(untitled), QByteArray(R"({"question":"Why?"})"));
    EXPECT_EQ(SentenceQuickQuestion::fromJson(json::Value(untitled.toJson())), untitled);
    EXPECT_EQ(writtenText(question(QStringLiteral("Why?"), QString())),
              QByteArray(R"({"question":"Why?","title":""})"));
    EXPECT_EQ(
        writtenText(AiPreferences{}),
        QByteArray(
            R"({"sentenceQuickQuestions":null,"sentenceQuickQuestionItems":null,"wordDetailSectionOrders":null})"));
}

TEST(StsToken, CapitalisedKeysNullEndpointAndMaskedSecrets)
{
    const char text[] =
        R"({"AccessKeyId":"STS.NUx8d2","AccessKeySecret":"8fJq-secret-value","SecurityToken":"CAIS-token-value",)"
        R"("Expiration":"2026-03-02T10:15:00Z","prefix":"user-media/u_81f2"})";
    const StsToken token = readJson<StsToken>(text);
    EXPECT_EQ(token.accessKeySecret, QStringLiteral("8fJq-secret-value"));
    EXPECT_FALSE(token.endpoint);
    EXPECT_EQ(
        writtenText(token),
        QByteArray(
            R"({"AccessKeyId":"STS.NUx8d2","AccessKeySecret":"8fJq-secret-value","SecurityToken":"CAIS-token-value",)"
            R"("Expiration":"2026-03-02T10:15:00.000Z","prefix":"user-media/u_81f2","endpoint":null})"));
    EXPECT_EQ(StsToken::fromJson(json::Value(token.toJson())), token);

    StsToken otherToken = token;
    otherToken.securityToken = QStringLiteral("CAIS-other");
    EXPECT_NE(otherToken, token);

    const QString shown = token.toString();
    EXPECT_TRUE(shown.startsWith(QStringLiteral("StsToken(accessKeyId: STS.NUx8d2, ")))
        << shown.toStdString();
    EXPECT_FALSE(shown.contains(QStringLiteral("secret-value")) ||
                 shown.contains(QStringLiteral("token-value")))
        << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("prefix: user-media/u_81f2, endpoint: null)")));
}

TEST(UserRecords, BadInputs)
{
    const auto sts = [](const char *text) { return reading<StsToken>(text); };
    expectEachFails({
        {"user without id", reading<User>(R"({"name":"n"})"), Failure::type, "\"id\""},
        {"numeric name", reading<User>(R"({"id":"u","name":7})"), Failure::type},
        {"text watermark flag",
         reading<User>(R"({"id":"u","name":"n","showVideoWatermark":"false"})"), Failure::type},
        {"accounts as an object", reading<User>(R"({"id":"u","name":"n","accounts":{}})"),
         Failure::type},
        {"account without providerId",
         reading<User>(R"({"id":"u","name":"n","accounts":[{"id":"a","accountId":"b"}]})"),
         Failure::type},
        {"level given as text",
         reading<User>(
             R"({"id":"u","name":"n","learningLanguageLevels":[{"languageCode":"ja","level":"2"}]})"),
         Failure::type},
        {"deletion time not a date",
         reading<User>(R"({"id":"u","name":"n","applyDeleteAt":"next week"})"), Failure::format},
        {"settings as a list", reading<User>(R"({"id":"u","name":"n","userSetting":[]})"),
         Failure::type},
        {"numeric native language", reading<UserSetting>(R"({"nativeLanguage":1})"), Failure::type},
        {"goal as text", reading<UserSetting>(R"({"goal":"300"})"), Failure::type},
        {"number among learning languages",
         reading<UserSetting>(R"({"learningLanguageList":["en",2]})"), Failure::type},
        {"voice map with a number", reading<UserSetting>(R"({"ttsVoicePreferences":{"en":1}})"),
         Failure::type},
        {"local voice without voiceId",
         reading<UserSetting>(
             R"({"bookTtsPreferences":{"localVoiceByLanguage":{"en":{"modelId":"m"}}}})"),
         Failure::type},
        {"learning defaults as text", reading<UserSetting>(R"({"learningDefaults":"none"})"),
         Failure::type},
        {"loop count as text", reading<LearningDefaults>(R"({"fullLoopTargetCount":"2"})"),
         Failure::type},
        {"AI preferences as a list", reading<UserSetting>(R"({"aiPreferences":[]})"),
         Failure::type},
        {"quick question without question",
         reading<AiPreferences>(R"({"sentenceQuickQuestionItems":[{"title":"t"}]})"),
         Failure::type},
        {"numeric quick question title",
         reading<AiPreferences>(R"({"sentenceQuickQuestionItems":[{"question":"q","title":5}]})"),
         Failure::type},
        {"number among older questions",
         reading<AiPreferences>(R"({"sentenceQuickQuestions":[1]})"), Failure::type},
        {"section orders as a list", reading<AiPreferences>(R"({"wordDetailSectionOrders":[]})"),
         Failure::type},
        {"section order as text",
         reading<AiPreferences>(R"({"wordDetailSectionOrders":{"en":"context"}})"), Failure::type},
        {"credentials without Expiration",
         sts(R"({"AccessKeyId":"a","AccessKeySecret":"b","SecurityToken":"c","prefix":"p"})"),
         Failure::type, "Expiration"},
        {"credentials without prefix",
         sts(R"({"AccessKeyId":"a","AccessKeySecret":"b","SecurityToken":"c","Expiration":"2026-03-02T10:15:00Z"})"),
         Failure::type, "prefix"},
        {"credential keys in lower case",
         sts(R"({"accessKeyId":"a","accessKeySecret":"b","securityToken":"c","expiration":"2026-03-02T10:15:00Z","prefix":"p"})"),
         Failure::type},
        {"credential expiry not a date",
         sts(R"({"AccessKeyId":"a","AccessKeySecret":"b","SecurityToken":"c","Expiration":"soon","prefix":"p"})"),
         Failure::format},
    });
}
