// The configuration record: its stored form, the built-in language lists and the speech
// evaluation choice.

#include "app_config_test_support.h"

#include "shared/models/config/built_in_languages.h"

using namespace velmo;
using velmo::testing::AppConfigFixture;

namespace {

json::Object stored(const AppConfigState &state)
{
    return state.toJson();
}

AppConfigState readText(const char *text)
{
    return AppConfigState::fromJson(json::parse(QByteArray(text)));
}

// A record with every field away from its initial value.
AppConfigState everyFieldSet()
{
    AppConfigState state;
    state.firstLaunch = false;
    state.visibleTips = false;
    state.hasSeenTranscriptionGuide = true;
    state.privacyConsent = true;
    LanguageConfig taiwanese{QStringLiteral("zh-Hant-TW"),
                             QStringLiteral("繁体中文"),
                             QStringLiteral("Traditional Chinese"),
                             QStringLiteral("tw"),
                             true,
                             false,
                             SpeechEvaluationCapability{QStringLiteral("doubao"), true, false}};
    state.languageConfig = {taiwanese};
    state.languageSelectConfig = {
        {QStringLiteral("en"), QStringLiteral("英语"), QStringLiteral("English")}};
    state.recentTranscriptionLanguages =
        RecentTranscriptionLanguages{4, {{QStringLiteral("ja"), 3}, {QStringLiteral("en"), 1}}};
    state.recentLanguagesUserId = QStringLiteral("u1");
    state.collectionId = QStringLiteral("c1");
    state.collectionName = QStringLiteral("Podcasts");
    state.starterEpisodeId = 77;
    state.starterEpisodeUserId = QStringLiteral("u1");
    state.youtubeEnhanced = true;
    state.autoScrollToLastPlayed = false;
    state.desktopShortcutBindings.insert(DesktopShortcutAction::playPause,
                                         DesktopShortcutBinding{0x74, true, false, true, false});
    state.desktopShortcutBindings.insert(DesktopShortcutAction::reviewAgain, std::nullopt);
    state.hideYoutubeSync = true;
    state.hiddenLinkImportPlatforms = QStringList{QStringLiteral("tiktok")};
    state.hiddenCloudBackupPlatforms = QStringList{};
    state.enablePosthogLifecycleEvents = true;
    state.enablePosthogScreenEvents = false;
    state.enablePosthogRageclickEvents = true;
    state.disableMediaKitAndroidAudiotrack = false;
    state.expressionCatalog = ExpressionCatalog::builtIn();
    return state;
}

TEST(AppConfigStateTest, StoredFormRoundTripsWithoutTheNetworkFlag)
{
    AppConfigState state = everyFieldSet();
    state.networkAvailable = false;
    const json::Object object = stored(state);

    QStringList keys;
    for (const auto &member : object)
        keys.append(QString::fromUtf8(member.key().data(), qsizetype(member.key().size())));
    EXPECT_EQ(keys,
              QString::fromLatin1(
                  "firstLaunch visibleTips hasSeenTranscriptionGuide privacyConsent languageConfig "
                  "languageSelectConfig recentTranscriptionLanguages recentLanguagesUserId "
                  "collectionId collectionName starterEpisodeId starterEpisodeUserId "
                  "youtubeEnhanced autoScrollToLastPlayed desktopShortcutBindings hideYoutubeSync "
                  "hiddenLinkImportPlatforms hiddenCloudBackupPlatforms "
                  "enablePosthogLifecycleEvents enablePosthogScreenEvents "
                  "enablePosthogRageclickEvents disableMediaKitAndroidAudiotrack expressionCatalog")
                  .split(u' '));

    // Read back through the text, as the store keeps it: everything but the network flag,
    // which is true after every read.
    const AppConfigState read =
        AppConfigState::fromJson(json::parse(json::toText(json::Value(object))));
    AppConfigState expected = state;
    expected.networkAvailable = true;
    EXPECT_EQ(read, expected);

    // Absent values are written as null and read back as absent.
    const AppConfigState initial;
    const json::Object initialObject = stored(initial);
    EXPECT_TRUE(initialObject.at("collectionId").is_null());
    EXPECT_TRUE(initialObject.at("expressionCatalog").is_null());
    EXPECT_EQ(AppConfigState::fromJson(json::Value(initialObject)), initial);
}

TEST(AppConfigStateTest, MissingAndNullMembersTakeTheInitialValues)
{
    const AppConfigState initial;
    EXPECT_EQ(readText("{}"), initial);
    EXPECT_EQ(readText(R"({"firstLaunch": null, "languageConfig": null, "visibleTips": null,
                           "autoScrollToLastPlayed": null, "expressionCatalog": null})"),
              initial);
    EXPECT_EQ(initial.languageConfig.size(), 36);
    EXPECT_EQ(initial.languageSelectConfig.size(), 7);

    // An empty list is the server's list, not a missing one.
    EXPECT_TRUE(readText(R"({"languageConfig": []})").languageConfig.isEmpty());
    // A stored number is cut to an integer.
    EXPECT_EQ(readText(R"({"starterEpisodeId": 12.9})").starterEpisodeId, 12);
}

TEST(AppConfigStateTest, AMemberOfAnotherKindMakesTheRecordUnreadable)
{
    for (const char *text :
         {R"({"privacyConsent": "yes"})", R"({"firstLaunch": 1})",
          R"({"languageConfig": [{"code": "en"}]})", R"({"languageConfig": ["en"]})",
          R"({"languageSelectConfig": {}})", R"({"hiddenLinkImportPlatforms": ["a", 1]})",
          R"({"collectionId": 5})", R"({"recentTranscriptionLanguages": []})", R"([])"}) {
        SCOPED_TRACE(text);
        EXPECT_THROW(readText(text), json::TypeError);
    }
}

TEST(AppConfigStateTest, AJunkBindingLosesOnlyItsOwnEntry)
{
    // Stored bindings use the logical key ids: 0x74 is T, 0x200000100 Control left.
    const AppConfigState read = readText(R"({
        "privacyConsent": true,
        "desktopShortcutBindings": {
            "playPause": {"keyId": 116},
            "nextSentence": {"control": true},
            "previousSentence": {"keyId": 8589934848},
            "replaySentence": {"keyId": 1234567890123},
            "seekForward": 5,
            "reviewAgain": null,
            "noSuchAction": {"keyId": 116},
            "reviewGood": {"keyId": 51.7, "shift": true, "meta": null}
        }})");
    EXPECT_TRUE(read.privacyConsent);
    DesktopShortcutBindings expected;
    expected.insert(DesktopShortcutAction::playPause, DesktopShortcutBinding{0x74});
    expected.insert(DesktopShortcutAction::reviewAgain, std::nullopt);
    expected.insert(DesktopShortcutAction::reviewGood,
                    DesktopShortcutBinding{0x33, false, false, true, false});
    EXPECT_EQ(read.desktopShortcutBindings, expected);

    // A whole member that is no object gives no bindings, and the record still reads.
    EXPECT_TRUE(readText(R"({"desktopShortcutBindings": [1], "firstLaunch": false})")
                    .desktopShortcutBindings.isEmpty());
    EXPECT_FALSE(readText(R"({"desktopShortcutBindings": "x", "firstLaunch": false})").firstLaunch);
}

TEST(AppConfigStateTest, TextFormNamesEveryFieldInOrder)
{
    const QString text = AppConfigState().toString();
    EXPECT_TRUE(text.startsWith(QStringLiteral("AppConfigState(firstLaunch: true, visibleTips: "
                                               "true, hasSeenTranscriptionGuide: false, ")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral(
        ", recentLanguagesUserId: null, networkAvailable: true, collectionId: null")));
    EXPECT_TRUE(text.contains(QStringLiteral(
        ", autoScrollToLastPlayed: true, desktopShortcutBindings: {}, hideYoutubeSync: null")));
    EXPECT_TRUE(text.endsWith(
        QStringLiteral(", disableMediaKitAndroidAudiotrack: null, expressionCatalog: null)")));
}

TEST(BuiltInLanguagesTest, ListsTheShippedLanguagesInOrder)
{
    QStringList rows;
    for (const LanguageConfig &config : builtInLanguageConfigs()) {
        EXPECT_FALSE(config.ttsSupported || config.hasDialects || config.speechEvaluation);
        rows.append(
            QStringList{config.code, config.language, config.languageEn, config.countryCode}.join(
                u'|'));
    }
    EXPECT_EQ(rows, QString::fromUtf8(
                        "zh|中文|Mandarin|cn yue|粤语|Cantonese|hk en|英语|English|us "
                        "ja|日语|Japanese|jp ko|韩语|Korean|kr de|德语|German|de "
                        "fr|法语|French|fr ru|俄语|Russian|ru es|西班牙语|Spanish|es "
                        "it|意大利语|Italian|it vi|越南语|Vietnamese|vn id|印尼语|Indonesian|id "
                        "th|泰语|Thai|th ms|马来语|Malay|my fil|菲律宾语|Filipino|PH "
                        "ar|阿拉伯语|Arabic|ar hi|印地语|Hindi|in bg|保加利亚语|Bulgarian|bg "
                        "hr|克罗地亚语|Croatian|hr cs|捷克语|Czech|cz da|丹麦语|Danish|dk "
                        "nl|荷兰语|Dutch|nl et|爱沙尼亚语|Estonian|ee fi|芬兰语|Finnish|fi "
                        "el|希腊语|Greek|gr hu|匈牙利语|Hungarian|hu ga|爱尔兰语|Irish|ie "
                        "lv|拉脱维亚语|Latvian|lv lt|立陶宛语|Lithuanian|lt mt|马耳他语|Maltese|mt "
                        "pl|波兰语|Polish|pl pt|葡萄牙语|Portuguese|pt ro|罗马尼亚语|Romanian|ro "
                        "sk|斯洛伐克语|Slovak|sk sl|斯洛文尼亚语|Slovenian|si sv|瑞典语|Swedish|se")
                        .split(u' '));

    QStringList selectable;
    for (const LanguageSelectConfig &config : builtInLanguageSelectConfigs()) {
        EXPECT_FALSE(config.languageEn.has_value());
        selectable.append(config.code + u'|' + config.language);
    }
    EXPECT_EQ(
        selectable,
        QString::fromUtf8("zh|中文 en|英语 ja|日语 ko|韩语 de|德语 fr|法语 ru|俄语").split(u' '));
}

struct EvaluationCase
{
    std::optional<QString> language;
    const char *source;
    bool strictness;
    bool dialect;
};

TEST(SpeechEvaluationForTest, WithoutServerCapabilitiesTheBuiltInChoiceApplies)
{
    const AppConfigState state;
    const EvaluationCase cases[] = {
        {QStringLiteral("en-US"), "stkouyu", true, true},
        {QStringLiteral(" EN_gb "), "stkouyu", true, true},
        {QStringLiteral("zh_TW"), "stkouyu", true, false},
        {QStringLiteral("it"), "stkouyu", true, false},
        {QStringLiteral("yue"), "doubao", true, false},
        {QStringLiteral("th-TH"), "doubao", true, false},
        {QStringLiteral("vi"), "asr", false, false},
        {std::nullopt, "asr", false, false},
    };
    for (const EvaluationCase &entry : cases) {
        SCOPED_TRACE(entry.language.value_or(QStringLiteral("<none>")).toStdString());
        const SpeechEvaluationCapability capability =
            AppConfigEvaluation::speechEvaluationFor(state, entry.language);
        EXPECT_EQ(capability.source, QString::fromLatin1(entry.source));
        EXPECT_EQ(capability.supportsStrictness, entry.strictness);
        EXPECT_EQ(capability.supportsDialect, entry.dialect);
    }
}

TEST(SpeechEvaluationForTest, TheFirstMatchingLanguageWithACapabilityAnswers)
{
    const SpeechEvaluationCapability taiwan{QStringLiteral("doubao"), false, true};
    const SpeechEvaluationCapability chinese{QStringLiteral("asr"), true, true};
    AppConfigState state;
    state.languageConfig = {
        // Matches "zh" but has no capability: passed over.
        {QStringLiteral("zh_CN"), {}, {}, {}, {}, {}, std::nullopt},
        {QStringLiteral("zh-Hant-TW"), {}, {}, {}, {}, {}, taiwan},
        {QStringLiteral("zh"), {}, {}, {}, {}, {}, chinese},
        // Its base is "pt", not "pt_BR".
        {QStringLiteral("pt_BR-x"), {}, {}, {}, {}, {}, chinese},
    };
    EXPECT_EQ(AppConfigEvaluation::speechEvaluationFor(state, QStringLiteral("zh")), taiwan);
    EXPECT_EQ(AppConfigEvaluation::speechEvaluationFor(state, QStringLiteral("ZH-cn")), taiwan);
    EXPECT_EQ(AppConfigEvaluation::speechEvaluationFor(state, QStringLiteral("pt")), chinese);
    // Codes compare as they are: an upper-case server code matches nothing.
    state.languageConfig = {{QStringLiteral("EN"), {}, {}, {}, {}, {}, chinese}};
    EXPECT_EQ(AppConfigEvaluation::speechEvaluationFor(state, QStringLiteral("en")).source,
              QStringLiteral("stkouyu"));
}

} // namespace
