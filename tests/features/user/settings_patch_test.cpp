// The four pure functions of settings patches as tables.

#include "user_test_support.h"

namespace velmo::testing {
namespace {

json::Object object(const char *text)
{
    return json::parse(QByteArray(text)).as_object();
}

QByteArray text(const json::Object &value)
{
    return json::toText(json::Value(value));
}

TEST(SettingsPatchTest, FlattenAndExpand)
{
    struct Case
    {
        const char *patch;
        const char *flat;
    };
    const QList<Case> cases{
        {R"({"goal":600})", R"({"[\"goal\"]":600})"},
        {R"({"aiPreferences":{"sentenceQuickQuestionItems":[{"question":"a"}]}})",
         R"({"[\"aiPreferences\",\"sentenceQuickQuestionItems\"]":[{"question":"a"}]})"},
        {R"({"aiPreferences":{"wordDetailSectionOrders":{"en":["a"],"ja":[]}}})",
         R"({"[\"aiPreferences\",\"wordDetailSectionOrders\",\"en\"]":["a"],)"
         R"("[\"aiPreferences\",\"wordDetailSectionOrders\",\"ja\"]":[]})"},
        {R"({"learningDefaults":{"showSubtitle":true,"playLoopMode":null}})",
         R"({"[\"learningDefaults\",\"showSubtitle\"]":true,)"
         R"("[\"learningDefaults\",\"playLoopMode\"]":null})"},
        {R"({"bookTtsPreferences":{"localVoiceByLanguage":{"en":{"voiceId":"v"}},"ttsSpeed":1.5}})",
         R"({"[\"bookTtsPreferences\",\"localVoiceByLanguage\",\"en\"]":{"voiceId":"v"},)"
         R"("[\"bookTtsPreferences\",\"ttsSpeed\"]":1.5})"},
        {R"({"ttsVoicePreferenceUpdates":{"en":"v1","ja":null}})",
         R"({"[\"ttsVoicePreferenceUpdates\",\"en\"]":"v1",)"
         R"("[\"ttsVoicePreferenceUpdates\",\"ja\"]":null})"},
        // Objects outside the container paths are one leaf.
        {R"({"ttsVoicePreferences":{"en":"v"}})", R"({"[\"ttsVoicePreferences\"]":{"en":"v"}})"},
    };
    for (const Case &entry : cases) {
        SCOPED_TRACE(entry.patch);
        const json::Object flat = flattenSettingsPatch(object(entry.patch));
        EXPECT_EQ(text(flat), QByteArray(entry.flat));
        EXPECT_EQ(expandSettingsPatch(flat), object(entry.patch));
    }
    // Expanding walks through a null or a non-object by replacing it.
    EXPECT_EQ(text(expandSettingsPatch(object(R"({"[\"a\"]":null,"[\"a\",\"b\"]":1})"))),
              QByteArray(R"({"a":{"b":1}})"));
}

TEST(SettingsPatchTest, ApplyAndAcknowledge)
{
    UserSetting setting = *sampleUser().userSetting;
    setting.ttsVoicePreferences.insert(QStringLiteral("en"), QStringLiteral("v-en"));
    setting.learningDefaults =
        LearningDefaults::fromJson(json::parse(R"({"showSubtitle":true,"playLoopMode":null})"));

    const UserSetting applied = applySettingsPatch(
        setting, flattenSettingsPatch(object(
                     R"({"goal":900,"ttsVoicePreferenceUpdates":{"en":null,"ja":"v-ja"},)"
                     R"("learningDefaults":{"skipHiddenContent":false},)"
                     R"("bookTtsPreferences":{"localVoiceByLanguage":{"en":{"voiceId":"x"}}}})")));
    EXPECT_EQ(applied.goal, 900);
    EXPECT_FALSE(applied.ttsVoicePreferences.contains(QStringLiteral("en")));
    EXPECT_EQ(applied.ttsVoicePreferences.value(QStringLiteral("ja")), QStringLiteral("v-ja"));
    EXPECT_EQ(applied.learningDefaults->skipHiddenContent, false);
    EXPECT_EQ(applied.learningDefaults->showSubtitle, true);
    EXPECT_EQ(applied.bookTtsPreferences.localVoiceByLanguage.value(QStringLiteral("en"))->voiceId,
              QStringLiteral("x"));
    // Learning defaults the server never sent are not invented as null.
    const json::Object defaults = settingsJson(setting).at("learningDefaults").as_object();
    EXPECT_TRUE(defaults.contains("playLoopMode"));
    EXPECT_FALSE(defaults.contains("fullLoopTargetCount"));

    struct Case
    {
        const char *name;
        std::vector<const char *> path;
        json::Value value;
        bool acknowledged;
    };
    const QList<Case> cases{
        {"equal value", {"goal"}, json::Value(900), true},
        {"normalised value", {"goal"}, json::Value(901), false},
        {"voice removed", {"ttsVoicePreferenceUpdates", "en"}, json::Value(nullptr), true},
        {"voice still there", {"ttsVoicePreferenceUpdates", "ja"}, json::Value(nullptr), false},
        {"voice set", {"ttsVoicePreferenceUpdates", "ja"}, json::Value("v-ja"), true},
        {"null sent by the server",
         {"learningDefaults", "playLoopMode"},
         json::Value(nullptr),
         true},
        {"omitted by the server",
         {"learningDefaults", "fullLoopTargetCount"},
         json::Value(nullptr),
         false},
        {"local voice normalised",
         {"bookTtsPreferences", "localVoiceByLanguage", "en"},
         json::Value(object(R"({"voiceId":"x"})")),
         true},
        {"path through a value", {"goal", "x"}, json::Value(1), false},
    };
    for (const Case &entry : cases) {
        SCOPED_TRACE(entry.name);
        QStringList path;
        for (const char *key : entry.path)
            path.append(QString::fromUtf8(key));
        EXPECT_EQ(settingsEntryAcknowledged(applied, settingsFlatKey(path), entry.value),
                  entry.acknowledged);
    }
}

} // namespace
} // namespace velmo::testing
