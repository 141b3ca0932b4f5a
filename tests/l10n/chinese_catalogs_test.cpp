// The Chinese catalogs: the texts each one shows, which catalog answers which message, the Hong
// Kong wording rule, and that the traditional catalogs show no simplified-only character.

#include "core/json/json.h"
#include "l10n/app_localizations_catalogs.h"
#include "l10n/message_format.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QSet>

#include <memory>
#include <vector>

using namespace velmo;

namespace {

QString fromJson(boost::json::string_view text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

json::Object readJsonFile(const QString &path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return json::parse(file.readAll()).as_object();
}

json::Object readArbFile(const QString &locale)
{
    return readJsonFile(QStringLiteral(VELMO_L10N_ARB_DIR "/app_%1.arb").arg(locale));
}

// The message keys a catalog file holds texts for.
QSet<QString> keysOf(const json::Object &catalog)
{
    QSet<QString> keys;
    for (const auto &entry : catalog) {
        const QString key = fromJson(entry.key());
        if (!key.startsWith(u'@'))
            keys.insert(key);
    }
    return keys;
}

QString textOf(const json::Object &catalog, const QString &key)
{
    const boost::json::value *text = catalog.if_contains(key.toStdString());
    return text ? fromJson(text->as_string()) : QString();
}

// A named list of message keys from the fixture of message sets.
QSet<QString> messageSet(const char *name)
{
    static const json::Object sets =
        readJsonFile(QStringLiteral(VELMO_L10N_TEST_DIR "/fixtures/chinese_message_sets.json"));
    QSet<QString> keys;
    for (const boost::json::value &key : sets.at(name).as_array())
        keys.insert(fromJson(key.as_string()));
    return keys;
}

QSet<QString> allMessages()
{
    QSet<QString> keys;
    for (int id = 0; id < AppLocalizations::messageCount(); ++id)
        keys.insert(QString(AppLocalizations::messageKey(id)));
    return keys;
}

int idOf(const QString &key)
{
    const QByteArray latin1 = key.toLatin1();
    return AppLocalizations::messageId(QLatin1StringView(latin1));
}

std::unique_ptr<AppLocalizations> chineseCatalog(const QString &locale)
{
    if (locale == u"zh_CN")
        return std::make_unique<AppLocalizationsZhCn>();
    if (locale == u"zh_Hant_TW")
        return std::make_unique<AppLocalizationsZhHantTw>();
    if (locale == u"zh_Hant_HK")
        return std::make_unique<AppLocalizationsZhHantHk>();
    return std::make_unique<AppLocalizationsZh>();
}

// Argument lists that reach every form of a message: each declared select case and an unknown
// key, the counts 0, 1 and 2, and marker texts.
std::vector<std::vector<MessageValue>> argumentSets(int id)
{
    static const json::Object english = readArbFile(QStringLiteral("en"));
    const QLatin1StringView kinds = AppLocalizations::messageArgumentKinds(id);
    std::vector<std::vector<MessageValue>> sets{{}};
    for (qsizetype index = 0; index < kinds.size(); ++index) {
        std::vector<MessageValue> choices;
        if (kinds[index] == u'i') {
            choices = {MessageValue(0), MessageValue(1), MessageValue(2)};
        } else if (kinds[index] == u's') {
            const std::string meta = "@" + std::string(AppLocalizations::messageKey(id).data());
            const auto &placeholder =
                english.at(meta).at("placeholders").at(std::to_string(index + 1));
            for (const boost::json::value &name : placeholder.at("cases").as_array())
                choices.emplace_back(fromJson(name.as_string()));
            choices.emplace_back(QStringLiteral("noSuchCase"));
        } else {
            choices = {MessageValue(QStringLiteral("\u2039%1\u203A").arg(index + 1))};
        }
        std::vector<std::vector<MessageValue>> extended;
        for (const auto &set : sets) {
            for (const MessageValue &choice : choices) {
                extended.push_back(set);
                extended.back().push_back(choice);
            }
        }
        sets = std::move(extended);
    }
    return sets;
}

// Whether two catalogs show the same text for every form of a message.
void expectSameAnswers(const AppLocalizations &catalog, const AppLocalizations &other,
                       const QString &key)
{
    const int id = idOf(key);
    ASSERT_GE(id, 0) << key.toStdString();
    for (const auto &arguments : argumentSets(id)) {
        EXPECT_EQ(catalog.message(id, arguments), other.message(id, arguments))
            << catalog.localeName().toStdString() << " and " << other.localeName().toStdString()
            << ": " << key.toStdString();
    }
}

int formattedCount(const QSet<QString> &keys)
{
    int count = 0;
    for (const QString &key : keys)
        count += AppLocalizations::messageArgumentKinds(idOf(key)).isEmpty() ? 0 : 1;
    return count;
}

// --- the quoted texts ----------------------------------------------------------------------------

class ChineseCatalogFixture : public ::testing::TestWithParam<const char *>
{};

TEST_P(ChineseCatalogFixture, ShowsEveryQuotedTextAndTemplate)
{
    const json::Object fixture = readJsonFile(
        QStringLiteral(VELMO_L10N_TEST_DIR "/fixtures/%1.json").arg(QLatin1StringView(GetParam())));
    const QString locale = fromJson(fixture.at("locale").as_string());
    const auto catalog = chineseCatalog(locale);
    ASSERT_EQ(catalog->localeName(), locale);
    const auto &rows = fixture.at("rows").as_array();
    ASSERT_FALSE(rows.empty());
    for (const boost::json::value &row : rows) {
        const auto &fields = row.as_array();
        const QString key = fromJson(fields.at(0).as_string());
        std::vector<MessageValue> arguments;
        for (const boost::json::value &argument : fields.at(1).as_array()) {
            if (argument.is_int64())
                arguments.emplace_back(qint64(argument.as_int64()));
            else
                arguments.emplace_back(fromJson(argument.as_string()));
        }
        const int id = idOf(key);
        ASSERT_GE(id, 0) << key.toStdString();
        EXPECT_EQ(catalog->message(id, arguments), fromJson(fields.at(2).as_string()))
            << locale.toStdString() << ": " << key.toStdString() << " "
            << json::toText(fields.at(1)).toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Catalogs, ChineseCatalogFixture,
                         ::testing::Values("zh", "zh_CN", "zh_Hant_TW", "zh_Hant_HK"));

// --- who answers what ----------------------------------------------------------------------------

TEST(ChineseCatalogSets, TheSimplifiedCatalogLeavesExactlyTheProxyTextsToEnglish)
{
    const QSet<QString> proxy = messageSet("proxyMessages");
    EXPECT_EQ(proxy.size(), 8);
    EXPECT_EQ(keysOf(readArbFile(QStringLiteral("zh"))), allMessages() - proxy);

    const AppLocalizationsZh simplified;
    const AppLocalizationsEn english;
    for (const QString &key : proxy)
        expectSameAnswers(simplified, english, key);
}

TEST(ChineseCatalogSets, TheMainlandCatalogRewordsItsOwnAndOtherwiseAnswersAsTheSimplified)
{
    const QSet<QString> own = messageSet("mainlandOwn");
    EXPECT_EQ(own.size(), 45);
    EXPECT_EQ(keysOf(readArbFile(QStringLiteral("zh_CN"))), own);

    const AppLocalizationsZhCn mainland;
    const AppLocalizationsZh simplified;
    for (const QString &key : allMessages() - own)
        expectSameAnswers(mainland, simplified, key);
}

TEST(ChineseCatalogSets, TheTaiwanCatalogInheritsOnlyTextsThatReadTheSameInBothScripts)
{
    const QSet<QString> inherited = messageSet("taiwanInherited");
    EXPECT_EQ(inherited.size(), 271);
    EXPECT_EQ(formattedCount(inherited), 29);
    const QSet<QString> own = keysOf(readArbFile(QStringLiteral("zh_Hant_TW")));
    EXPECT_EQ(own, allMessages() - inherited);
    EXPECT_EQ(own.size() - formattedCount(own), 1490);
    EXPECT_EQ(formattedCount(own), 146);

    const AppLocalizationsZhHantTw taiwan;
    const AppLocalizationsZh simplified;
    for (const QString &key : inherited)
        expectSameAnswers(taiwan, simplified, key);
}

TEST(ChineseCatalogSets, TheHongKongCatalogAnswersAsTaiwanOutsideItsOwnMessages)
{
    const QSet<QString> own = messageSet("hongKongOwn");
    const QSet<QString> simplifiedWording = messageSet("hongKongSimplified");
    EXPECT_EQ(own.size(), 418);
    EXPECT_EQ(formattedCount(own), 24);
    EXPECT_EQ(simplifiedWording.size(), 16);
    EXPECT_EQ(keysOf(readArbFile(QStringLiteral("zh_Hant_HK"))), own + simplifiedWording);

    const AppLocalizationsZhHantHk hongKong;
    const AppLocalizationsZhHantTw taiwan;
    const AppLocalizationsZh simplified;
    for (const QString &key : allMessages() - own - simplifiedWording)
        expectSameAnswers(hongKong, taiwan, key);
    for (const QString &key : simplifiedWording) {
        const int id = idOf(key);
        EXPECT_EQ(hongKong.message(id), simplified.message(id)) << key.toStdString();
        EXPECT_NE(hongKong.message(id), taiwan.message(id)) << key.toStdString();
    }
}

// --- the traditional script ----------------------------------------------------------------------

QSet<QChar> simplifiedOnlyCharacters()
{
    QFile file(QStringLiteral(VELMO_L10N_TEST_DIR "/simplified_only_characters.txt"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
    QSet<QChar> characters;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.startsWith(u'#'))
            continue;
        for (QChar character : line)
            characters.insert(character);
    }
    return characters;
}

TEST(TraditionalChineseCatalogs, ShowNoSimplifiedOnlyCharacter)
{
    const QSet<QChar> simplifiedOnly = simplifiedOnlyCharacters();
    ASSERT_GT(simplifiedOnly.size(), 2000);
    for (const char16_t *sample : {u"说", u"发", u"网"})
        EXPECT_TRUE(simplifiedOnly.contains(QChar(sample[0])));
    for (const char16_t *sample : {u"台", u"裏", u"着", u"群"})
        EXPECT_FALSE(simplifiedOnly.contains(QChar(sample[0])));

    const AppLocalizationsZhHantTw taiwan;
    const AppLocalizationsZhHantHk hongKong;
    for (const AppLocalizations *catalog : {static_cast<const AppLocalizations *>(&taiwan),
                                            static_cast<const AppLocalizations *>(&hongKong)}) {
        for (int id = 0; id < AppLocalizations::messageCount(); ++id) {
            for (const auto &arguments : argumentSets(id)) {
                const QString text = catalog->message(id, arguments);
                for (QChar character : text) {
                    EXPECT_FALSE(simplifiedOnly.contains(character))
                        << catalog->localeName().toStdString() << ": "
                        << AppLocalizations::messageKey(id).data() << " " << text.toStdString();
                }
            }
        }
    }
}

// --- the Hong Kong wording -----------------------------------------------------------------------

// The tool's Hong Kong wording of each (key, Taiwan text) pair.
QStringList hongKongWording(const QList<std::pair<QString, QString>> &pairs)
{
    boost::json::array input;
    for (const auto &[key, text] : pairs)
        input.push_back(boost::json::array{key.toStdString(), text.toStdString()});
    QProcess tool;
    tool.start(QStringLiteral(VELMO_PYTHON),
               {QStringLiteral(VELMO_SCRIPTS_DIR "/hk_wording.py"), QStringLiteral("--batch")});
    EXPECT_TRUE(tool.waitForStarted());
    tool.write(json::toText(input));
    tool.closeWriteChannel();
    EXPECT_TRUE(tool.waitForFinished(60000));
    EXPECT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
    const json::Value output = json::parse(tool.readAllStandardOutput());
    QStringList texts;
    for (const boost::json::value &text : output.as_array())
        texts.append(fromJson(text.as_string()));
    return texts;
}

TEST(HongKongWording, RewritesTaiwanTermsRowByRowAndKeepsTheExceptionWords)
{
    const QList<std::pair<QString, QString>> pairs = {
        {QStringLiteral("speakerLabel"), QStringLiteral("說話人 {1}")},
        {QStringLiteral("wordTagsDeleteConfirm"),
         QStringLiteral("從單字本刪除這 {1} 個單字？它們也會從複習佇列中移除。")},
        {QStringLiteral("wordBookSectionWords"), QStringLiteral("單字")},
        {QStringLiteral("collectionDeleteWarning"), QStringLiteral("學習資料")},
        {QStringLiteral("libraryCreate"), QStringLiteral("依名稱排序的欄位依然可用")},
    };
    const QStringList expected = {
        QStringLiteral("説話人 {1}"),
        QStringLiteral("從生字簿刪除這 {1} 個字詞？它們也會從複習隊列中移除。"),
        QStringLiteral("生字"),
        QStringLiteral("學習數據"),
        QStringLiteral("按名稱排序的欄位依然可用"),
    };
    EXPECT_EQ(hongKongWording(pairs), expected);
}

TEST(HongKongWording, TheStoredOwnTextsFollowFromTheTaiwanTexts)
{
    const json::Object simplified = readArbFile(QStringLiteral("zh"));
    const json::Object taiwan = readArbFile(QStringLiteral("zh_Hant_TW"));
    const json::Object hongKong = readArbFile(QStringLiteral("zh_Hant_HK"));
    const QSet<QString> handWorded = messageSet("hongKongHandWorded");
    EXPECT_EQ(handWorded.size(), 23);

    QList<std::pair<QString, QString>> pairs;
    for (const QString &key : messageSet("hongKongOwn") - handWorded) {
        const QString taiwanText =
            taiwan.contains(key.toStdString()) ? textOf(taiwan, key) : textOf(simplified, key);
        pairs.append({key, taiwanText});
    }
    ASSERT_EQ(pairs.size(), 395);
    const QStringList worded = hongKongWording(pairs);
    ASSERT_EQ(worded.size(), pairs.size());
    for (qsizetype index = 0; index < pairs.size(); ++index)
        EXPECT_EQ(textOf(hongKong, pairs.at(index).first), worded.at(index))
            << pairs.at(index).first.toStdString();
}

// --- edge cases ----------------------------------------------------------------------------------

struct EdgeCase
{
    const char *locale;
    const char *key;
    std::vector<MessageValue> arguments;
    const char16_t *expected;
};

TEST(ChineseCatalogs, EdgeCases)
{
    const QString qualifiedUploading = QStringLiteral("MediaStatus.uploading");
    const QString video = QStringLiteral("原视频");
    const std::vector<EdgeCase> cases = {
        // The one plural has no singular or zero form.
        {"zh", "deleteSpeakerReassignPrompt", {0}, u"把他的 0 句话归给："},
        {"zh", "deleteSpeakerReassignPrompt", {1}, u"把他的 1 句话归给："},
        {"zh", "deleteSpeakerReassignPrompt", {2}, u"把他的 2 句话归给："},
        {"zh_Hant_TW", "deleteSpeakerReassignPrompt", {0}, u"把他的 0 句話歸給："},
        {"zh_Hant_TW", "deleteSpeakerReassignPrompt", {1}, u"把他的 1 句話歸給："},
        {"zh_Hant_TW", "deleteSpeakerReassignPrompt", {2}, u"把他的 2 句話歸給："},
        {"zh_CN", "deleteSpeakerReassignPrompt", {1}, u"把他的 1 句话归给："},
        // Argument order, repetition and ignored arguments.
        {"zh",
         "wordRelationOf",
         {QStringLiteral("近义词"), QStringLiteral("run")},
         u"run 的近义词"},
        {"zh", "scoreCharIntegrityMissing", {10, 3}, u"10 个字中有 3 个没读到"},
        {"zh_Hant_TW",
         "scoreJaVowelHint",
         {QStringLiteral("あ")},
         u"「ああ」連續相同的母音要拉長讀，不要斷開"},
        {"zh_Hant_HK",
         "scoreJaVowelHint",
         {QStringLiteral("い")},
         u"「いい」連續相同的元音要拉長讀，不要斷開"},
        {"zh", "textImportSelectionLimit", {200}, u"每次最多选择 200 页。"},
        {"zh", "textImportSelectionLimit", {5}, u"每次最多选择 200 页。"},
        {"zh_Hant_TW", "textImportSelectionLimit", {-3}, u"每次最多選擇 200 頁。"},
        {"zh", "wordCardOperationFailed", {QString()}, u"操作失败: "},
        {"zh", "wordCardOperationFailed", {QStringLiteral("timeout")}, u"操作失败: "},
        {"zh_Hant_TW", "wordCardOperationFailed", {QStringLiteral("timeout")}, u"操作失敗: "},
        {"zh_Hant_HK",
         "wordCardDeleteWordConfirm",
         {QStringLiteral("cat")},
         u"確定要刪除字詞 \"cat\" 嗎？"},
        // Numbers carry no grouping; units sit with or without a space per catalog.
        {"zh_Hant_TW", "wordBookExportCount", {12345}, u"將匯出 12345 條"},
        {"zh_Hant_TW", "proxyStatusConnected", {42}, u"http: connected (ping: 42 ms)"},
        {"zh", "proxyConnectionOk", {42}, u"连接正常，用时 42ms"},
        {"zh", "generateContentDurationMins", {5}, u"5 分钟"},
        {"zh_CN", "generateContentDurationMins", {5}, u"5分钟"},
        {"zh_CN", "generateContentDurationZero", {}, u"0分钟"},
        {"zh_CN", "studyStatsDurationZero", {}, u"0分钟"},
        {"zh", "reviewStreakDays", {3}, u"3天"},
        {"zh_CN", "reviewStreakDays", {3}, u"3 天"},
        {"zh_CN", "reviewIntervalDays", {3}, u"3天"},
        {"zh_CN", "settingsDeviceLoggedInAt", {QStringLiteral("9:30")}, u"登录于 9:30"},
        {"zh_Hant_HK", "ocrImportRecognitionProgress", {2, 5}, u"已識別 2 / 5 張"},
        {"zh_Hant_HK",
         "wordBookDeleteSentencesConfirm",
         {3},
         u"取消收藏這 3 條句子？句子的筆記也會一起刪除。"},
        {"zh_Hant_HK", "reviewWordGrowthTotal", {0}, u"0 個字詞"},
        {"zh_Hant_HK",
         "linkImportGraphicPostNotSupported",
         {QStringLiteral("抖音")},
         u"抖音圖文暫不支援，請匯入影片鏈接"},
        // Select cases, qualified keys and the fallback case.
        {"zh", "configuredLanguageName", {QStringLiteral("sv"), QStringLiteral("x")}, u"瑞典语"},
        {"zh",
         "configuredLanguageName",
         {QStringLiteral("tr"), QStringLiteral("土耳其语")},
         u"土耳其语"},
        {"zh", "configuredLanguageName", {QString(), QStringLiteral("x")}, u"x"},
        {"zh_Hant_HK",
         "configuredLanguageName",
         {QStringLiteral("it"), QStringLiteral("x")},
         u"意大利語"},
        {"zh_Hant_HK",
         "configuredLanguageName",
         {QStringLiteral("de"), QStringLiteral("德語")},
         u"德語"},
        {"zh_Hant_HK", "configuredLanguageName", {QStringLiteral("de"), QString()}, u""},
        {"zh_Hant_TW",
         "configuredLanguageName",
         {QStringLiteral("ja"), QStringLiteral("日語")},
         u"日語"},
        {"zh", "playerCloudSyncMediaStatus", {qualifiedUploading, video}, u"正在上传原视频至云端…"},
        {"zh",
         "playerCloudSyncMediaStatus",
         {QStringLiteral("paused"), video},
         u"无法查询原视频的云同步状态，点击重试"},
        {"zh", "automaticBackupStatus", {QStringLiteral("paused")}, u"备份"},
        {"zh_Hant_TW", "automaticBackupStatus", {QStringLiteral("paused")}, u"備份"},
        // Texts that one catalog words unlike its neighbours.
        {"zh_Hant_HK", "save", {}, u"保存"},
        {"zh_Hant_HK", "settingsSaveSuccess", {}, u"保存成功"},
        {"zh_Hant_HK", "settingsSaveFailed", {}, u"保存失敗，請重試"},
        {"zh_Hant_HK", "wordBookFilterAdd", {}, u"新增篩選"},
        {"zh_Hant_HK", "wordTagsAdd", {}, u"添加標籤"},
        {"zh_Hant_HK", "announcementLater", {}, u"稍後再説"},
        {"zh_Hant_HK", "delete", {}, u"刪除"},
        {"zh_Hant_HK", "proxyPasswordHint", {}, u"Password"},
        {"zh_Hant_TW", "thisWeekMonday", {}, u"一"},
        {"zh", "editProfileTitle", {}, u"編輯個人資料"},
        {"zh_CN", "editProfileTitle", {}, u"编辑个人资料"},
        {"zh_CN", "editProfileNickname", {}, u"昵称"},
        {"zh_CN", "delete", {}, u"删除"},
        {"zh_CN", "settingsGroupPronunciation", {}, u"发音"},
        {"zh_CN", "sentencePracticePronunciation", {}, u"发音"},
        {"zh_CN", "wordFeedbackTypePronunciation", {}, u"发音"},
        {"zh", "folder", {}, u"文件夹"},
    };
    for (const EdgeCase &edge : cases) {
        const auto catalog = chineseCatalog(QLatin1StringView(edge.locale));
        const int id = idOf(QLatin1StringView(edge.key));
        ASSERT_GE(id, 0) << edge.key;
        EXPECT_EQ(catalog->message(id, edge.arguments), QString::fromUtf16(edge.expected))
            << edge.locale << ": " << edge.key;
    }

    for (const char *locale : {"zh", "zh_CN", "zh_Hant_TW", "zh_Hant_HK"})
        EXPECT_EQ(chineseCatalog(QLatin1StringView(locale))->localeName(),
                  QLatin1StringView(locale));

    // The function values answer as the messages called directly.
    const AppLocalizationsZhHantHk hongKong;
    EXPECT_EQ(hongKong.textImportReadInLanguageFunction()(QStringLiteral("日語")),
              QStringLiteral("用日語朗讀"));
    EXPECT_EQ(hongKong.pdfPageChapterTitleFunction()(MessageValue(3)),
              hongKong.pdfPageChapterTitle(3));
}

} // namespace
