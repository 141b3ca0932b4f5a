#include "model_test_support.h"
#include "shared/models/config/language_config.h"
#include "shared/models/config/media_file_type_config.h"
#include "shared/models/config/transcription_audio_config.h"
#include "shared/models/config/wecom_config.h"

#include <gtest/gtest.h>

using namespace velmo;
using namespace velmo::testing;

namespace {

LanguageConfig language(const char *code, const char *name = "名", const char *nameEn = "Name",
                        const char *country = "xx")
{
    LanguageConfig config;
    config.code = QString::fromUtf8(code);
    config.language = QString::fromUtf8(name);
    config.languageEn = QString::fromUtf8(nameEn);
    config.countryCode = QString::fromUtf8(country);
    return config;
}

QStringList codesOf(const QList<LanguageConfig> &languages)
{
    QStringList codes;
    for (const LanguageConfig &entry : languages)
        codes.append(entry.code);
    return codes;
}

QStringList extensions(const char *list)
{
    return QString::fromUtf8(list).split(QLatin1Char(','), Qt::SkipEmptyParts);
}

} // namespace

TEST(LanguageConfig, LearnableLanguagesReadAndWriteBackUnchanged)
{
    const char text[] =
        R"([{"code":"ja","language":"日语","languageEn":"Japanese","countryCode":"jp","ttsSupported":true,"hasDialects":false,)"
        R"("speechEvaluation":{"source":"stkouyu","supportsStrictness":true,"supportsDialect":false}},)"
        R"({"code":"yue","language":"粤语","languageEn":"Cantonese","countryCode":"hk","ttsSupported":null,"hasDialects":true,)"
        R"("speechEvaluation":null}])";
    const auto languages =
        json::FromJson<QList<LanguageConfig>>::read(parseJson(text), "languages");
    ASSERT_EQ(languages.size(), 2);
    EXPECT_EQ(languages[0].speechEvaluation->source, QStringLiteral("stkouyu"));
    EXPECT_EQ(json::toText(json::toValue(languages)), QByteArray(text));

    const auto capability = readJson<SpeechEvaluationCapability>(R"({"source":"doubao"})");
    EXPECT_FALSE(capability.supportsStrictness || capability.supportsDialect);
    EXPECT_EQ(capability.toString(),
              QStringLiteral("SpeechEvaluationCapability(source: doubao, supportsStrictness: "
                             "false, supportsDialect: false)"));

    const auto select = readJson<LanguageSelectConfig>(R"({"code":"fr","language":"法语"})");
    EXPECT_EQ(writtenText(select),
              QByteArray(R"({"code":"fr","language":"法语","languageEn":null})"));
    EXPECT_EQ(LanguageSelectConfig::fromJson(json::Value(select.toJson())), select);
}

TEST(LanguageConfig, TranslationLanguages)
{
    LanguageConfig zh = language("zh", "中文", "Chinese", "cn");
    zh.ttsSupported = true;
    const QList<LanguageConfig> given = {language("en"), zh, language("zh-Hant-TW"),
                                         language("yue", "粤语", "Cantonese", "hk")};
    const QList<LanguageConfig> result = translationLanguages(given);
    EXPECT_EQ(codesOf(result),
              (QStringList{QStringLiteral("en"), QStringLiteral("zh"), QStringLiteral("zh-Hant-TW"),
                           QStringLiteral("zh-Hant-HK"), QStringLiteral("yue-Hant")}));
    EXPECT_EQ(given.size(), 4);
    EXPECT_EQ(given[1].language, QStringLiteral("中文"));

    LanguageConfig simplified = zh;
    simplified.language = QStringLiteral("简体中文");
    simplified.languageEn = QStringLiteral("Simplified Chinese");
    EXPECT_EQ(result[1], simplified);
    EXPECT_EQ(result[2],
              (language("zh-Hant-TW", "繁體中文（台灣）", "Traditional Chinese (Taiwan)", "tw")));
    EXPECT_EQ(result[3], (language("zh-Hant-HK", "繁體中文（香港）",
                                   "Traditional Chinese (Hong Kong)", "hk")));
    EXPECT_EQ(result[4], (language("yue-Hant", "粤语", "Cantonese", "hk")));

    // One "yue-Hant", from the first Cantonese entry; no traditional Chinese without "zh"; case
    // counts.
    const auto cantonese =
        translationLanguages({language("yue", "first"), language("yue-Hant", "second")});
    ASSERT_EQ(cantonese.size(), 1);
    EXPECT_EQ(cantonese[0].language, QStringLiteral("first"));
    EXPECT_EQ(
        codesOf(translationLanguages({language("ja"), language("ZH"), language("zh-Hant-HK")})),
        (QStringList{QStringLiteral("ja"), QStringLiteral("ZH")}));
    EXPECT_EQ(translationLanguages({zh, zh}).size(), 6);
}

TEST(RecentTranscriptionLanguages, DominantCode)
{
    struct Case
    {
        const char *text;
        std::optional<const char *> code;
        double dominance;
    };
    const Case cases[] = {
        {R"({"total":2,"languages":[{"code":"ja","count":2}]})", std::nullopt, 1.0},
        {R"({"total":10,"languages":[{"code":"ja","count":7},{"code":"en","count":3}]})", "ja",
         0.7},
        {R"({"total":10,"languages":[{"code":"ja","count":6},{"code":"en","count":4}]})",
         std::nullopt, 0.6},
        {R"({"total":3,"languages":[{"code":"en","count":3}]})", "en", 1.0},
        {R"({"total":4,"languages":[{"code":"en","count":6}]})", "en", 1.5},
        {R"({"total":0,"languages":[{"code":"en","count":6}]})", std::nullopt, 0.0},
        {R"({"total":9,"languages":[]})", std::nullopt, 0.0},
        {"{}", std::nullopt, 0.0},
    };
    for (const Case &entry : cases) {
        SCOPED_TRACE(entry.text);
        const auto recent = readJson<RecentTranscriptionLanguages>(entry.text);
        EXPECT_EQ(recent.dominantCode(),
                  entry.code ? std::optional(QString::fromUtf8(*entry.code)) : std::nullopt);
        EXPECT_DOUBLE_EQ(recent.dominance(), entry.dominance);
    }
    const auto empty = readJson<RecentTranscriptionLanguages>(R"({"total":null,"languages":null})");
    EXPECT_EQ(empty, RecentTranscriptionLanguages{});
    EXPECT_FALSE(empty.topLanguage());
    EXPECT_EQ(writtenText(empty), QByteArray(R"({"total":0,"languages":[]})"));
}

TEST(WeComConfig, ScenesReadWithDefaultsAndWriteBack)
{
    const char text[] =
        R"({"corpId":"ww5f1c","type":"kf","url":"https://work.example.com/kfid/kf1","qrImageUrl":null,"scenes":[)"
        R"({"name":"日语学习群","scene":"community","contactUrl":"https://work.example.com/ca/1","contactQrImageUrl":"https://cdn.example.com/q1.png",)"
        R"("welcomeText":"欢迎","groupQrImageUrl":"https://cdn.example.com/g1.png","state":"ja_group","language":"ja","enabled":true},)"
        R"({"name":"Developers","scene":"developer_chat","contactUrl":"https://work.example.com/ca/2","contactQrImageUrl":"https://cdn.example.com/q2.png",)"
        R"("welcomeText":"Hi","groupQrImageUrl":"https://cdn.example.com/g2.png","state":null,"language":null,"enabled":false}]})";
    const WeComConfig config = readJson<WeComConfig>(text);
    ASSERT_EQ(config.scenes.size(), 2);
    EXPECT_FALSE(config.scenes[1].enabled);
    EXPECT_EQ(writtenText(config), QByteArray(text));

    EXPECT_TRUE(readJson<WeComSceneConfig>(
                    R"({"name":"n","scene":"fallback","contactUrl":"c","contactQrImageUrl":"q",)"
                    R"("welcomeText":"w","groupQrImageUrl":"g"})")
                    .enabled);
    EXPECT_TRUE(readJson<WeComConfig>(R"({"corpId":"c","type":"t","url":"u","scenes":null})")
                    .scenes.isEmpty());
}

TEST(MediaFileTypeConfig, ExtensionNormalisingAndParsing)
{
    const struct
    {
        const char *given;
        const char *normalized;
    } cases[] = {
        {" .MP4 ", "mp4"},
        {"..mp4", ".mp4"},
        {". mp4", " mp4"},
        {"\xEF\xBB\xBF"
         "Flac\t",
         "flac"},
        {".", ""},
        {"", ""},
    };
    for (const auto &entry : cases)
        EXPECT_EQ(MediaFileTypeConfig::normalizeExtension(QString::fromUtf8(entry.given)),
                  QString::fromUtf8(entry.normalized))
            << entry.given;

    const auto config = readJson<MediaFileTypeConfig>(
        R"({"videoExtensions":[".MP4","mp4",7,""," MOV",null],"audioExtensions":"mp3","bookExtensions":[],)"
        R"("imageExtensions":null,"textImportExtensions":{"a":"txt"}})");
    EXPECT_EQ(config.videoExtensions, extensions("mp4,mov"));
    EXPECT_TRUE(config.audioExtensions.isEmpty());
    EXPECT_TRUE(config.bookExtensions.isEmpty());
    EXPECT_EQ(config.imageExtensions, extensions("jpg,jpeg,png,heic,heif,webp,bmp,gif,tiff,tif"));
    EXPECT_TRUE(config.textImportExtensions.isEmpty());

    const auto defaults = readJson<MediaFileTypeConfig>("{}");
    EXPECT_TRUE(defaults.videoExtensions.isEmpty() && defaults.audioExtensions.isEmpty());
    EXPECT_EQ(defaults.bookExtensions, extensions("epub"));
    EXPECT_EQ(defaults.textImportExtensions, extensions("txt,docx,pdf"));
    EXPECT_EQ(MediaFileTypeConfig::fromJson(parseJson("[]")).bookExtensions, extensions("epub"));

    const auto allowed = readJson<MediaFileTypeConfig>(
        R"({"videoExtensions":["mp4"],"audioExtensions":["mp3","MP4"],"bookExtensions":["epub"],"imageExtensions":["png"]})");
    EXPECT_EQ(allowed.allowedExtensions(), extensions("mp4,mp3,epub"));

    const MediaFileTypeConfig builtIn = MediaFileTypeConfig::builtIn();
    EXPECT_EQ(builtIn.videoExtensions.size(), 14);
    EXPECT_EQ(builtIn.audioExtensions.size(), 10);
    EXPECT_EQ(builtIn.allowedExtensions().size(), 25);
    EXPECT_TRUE(builtIn.allowedExtensions().contains(QStringLiteral("opus")));
}

TEST(LanguageConfigRecords, BadInputs)
{
    expectEachFails({
        {"language without countryCode",
         reading<LanguageConfig>(R"({"code":"ja","language":"日语","languageEn":"Japanese"})"),
         Failure::type, "countryCode"},
        {"text flag",
         reading<LanguageConfig>(
             R"({"code":"ja","language":"l","languageEn":"e","countryCode":"jp","ttsSupported":"yes"})"),
         Failure::type},
        {"evaluation as text",
         reading<LanguageConfig>(
             R"({"code":"ja","language":"l","languageEn":"e","countryCode":"jp","speechEvaluation":"stkouyu"})"),
         Failure::type},
        {"evaluation without source",
         reading<LanguageConfig>(
             R"({"code":"ja","language":"l","languageEn":"e","countryCode":"jp","speechEvaluation":{}})"),
         Failure::type},
        {"selection without language", reading<LanguageSelectConfig>(R"({"code":"fr"})"),
         Failure::type},
        {"usage without count",
         reading<RecentTranscriptionLanguages>(R"({"total":3,"languages":[{"code":"ja"}]})"),
         Failure::type},
        {"languages as an object", reading<RecentTranscriptionLanguages>(R"({"languages":{}})"),
         Failure::type},
        {"total as text", reading<RecentTranscriptionLanguages>(R"({"total":"3"})"), Failure::type},
        {"scenes holding text",
         reading<WeComConfig>(R"({"corpId":"c","type":"t","url":"u","scenes":["s"]})"),
         Failure::type},
        {"scene without group image",
         reading<WeComSceneConfig>(
             R"({"name":"n","scene":"s","contactUrl":"c","contactQrImageUrl":"q","welcomeText":"w"})"),
         Failure::type},
    });
}

TEST(TranscriptionAudioConfig, MixModesResolveExactlyAndNameTheirFilters)
{
    using Mode = TranscriptionAudioChannelMixMode;
    const struct
    {
        json::Value wire;
        Mode mode;
        const char *filter;
    } cases[] = {
        {json::Value("mono_downmix"), Mode::monoDownmix, "aformat=channel_layouts=mono"},
        {json::Value("left_only"), Mode::leftOnly, "pan=mono|c0=c0"},
        {json::Value("right_only"), Mode::rightOnly, "pan=mono|c0=c1"},
        {json::Value("Right_Only"), Mode::monoDownmix, "aformat=channel_layouts=mono"},
        {json::Value(2), Mode::monoDownmix, "aformat=channel_layouts=mono"},
        {json::Value(nullptr), Mode::monoDownmix, "aformat=channel_layouts=mono"},
    };
    for (const auto &entry : cases) {
        SCOPED_TRACE(json::toText(entry.wire).toStdString());
        const auto config = TranscriptionAudioConfig::fromJson(
            json::Object{{"channelMixMode", entry.wire}, {"silenceLufs", -40}});
        EXPECT_EQ(config.channelMixMode, entry.mode);
        EXPECT_EQ(config.silenceLufs, -40.0);
        EXPECT_EQ(transcriptionAudioChannelFilter(config.channelMixMode),
                  QString::fromUtf8(entry.filter));
    }
    EXPECT_EQ(transcriptionAudioChannelMixModeFromApiValue(QStringLiteral("left_only")),
              Mode::leftOnly);
    EXPECT_EQ(transcriptionAudioChannelMixModeFromApiValue(QString()), Mode::monoDownmix);
    // Written and read back unchanged.
    TranscriptionAudioConfig custom;
    custom.channelMixMode = Mode::rightOnly;
    custom.minAppliedGainDb = 1.25;
    custom.opusBitrateKbps = 24;
    EXPECT_EQ(TranscriptionAudioConfig::fromJson(custom.toJson()), custom);
    EXPECT_THROW(TranscriptionAudioConfig::fromJson(json::Array{}), json::TypeError);
}
