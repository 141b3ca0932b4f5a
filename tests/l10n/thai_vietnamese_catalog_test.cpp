// The Thai and Vietnamese catalogs: their quoted texts and templates, the messages they leave to
// the English catalog, and the script rules every one of their texts keeps.

#include "core/json/json.h"
#include "l10n/app_localizations_catalogs.h"
#include "l10n/message_format.h"

#include "sample_arguments.h"

#include <gtest/gtest.h>

#include <QFile>

#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

using namespace velmo;

namespace {

struct CatalogUnderTest
{
    const char *locale;
    std::shared_ptr<const AppLocalizations> (*make)();
};

std::shared_ptr<const AppLocalizations> makeThai()
{
    return std::make_shared<AppLocalizationsTh>();
}

std::shared_ptr<const AppLocalizations> makeVietnamese()
{
    return std::make_shared<AppLocalizationsVi>();
}

const CatalogUnderTest kThai{"th", &makeThai};
const CatalogUnderTest kVietnamese{"vi", &makeVietnamese};

QString unescaped(const QString &field)
{
    QString text;
    for (qsizetype i = 0; i < field.size(); ++i) {
        if (field.at(i) != u'\\' || i + 1 == field.size()) {
            text.append(field.at(i));
            continue;
        }
        const QChar next = field.at(++i);
        text.append(next == u'n' ? QChar(u'\n') : next == u't' ? QChar(u'\t') : next);
    }
    return text;
}

// Arguments as a message's accessor takes them: an integer where the message counts, else text.
std::vector<MessageValue> argumentsFor(int id, const QStringList &fields)
{
    const QLatin1StringView kinds = AppLocalizations::messageArgumentKinds(id);
    std::vector<MessageValue> arguments;
    for (qsizetype i = 0; i < kinds.size(); ++i) {
        if (kinds.at(i) == 'i')
            arguments.emplace_back(fields.at(i).toLongLong());
        else
            arguments.emplace_back(fields.at(i));
    }
    return arguments;
}

// Sample arguments every message accepts.
std::vector<MessageValue> sampleArguments(int id)
{
    return l10n_testing::sampleArguments(AppLocalizations::messageArgumentKinds(id));
}

json::Object catalogFileOf(const QString &locale)
{
    QFile file(QStringLiteral(VELMO_L10N_ARB_DIR "/app_%1.arb").arg(locale));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return json::parse(file.readAll()).as_object();
}

class ThaiVietnameseCatalogs : public testing::TestWithParam<CatalogUnderTest>
{};

// Each fixture row: message, first and second argument, the exact text (fields escaped).
TEST_P(ThaiVietnameseCatalogs, AnswerEveryQuotedTextAndTemplate)
{
    const auto catalog = GetParam().make();
    QFile file(QStringLiteral(VELMO_L10N_TEST_DIR "/catalog_%1_cases.tsv")
                   .arg(QLatin1StringView(GetParam().locale)));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
    int rows = 0;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).chopped(1);
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        QStringList fields = line.split(u'\t');
        ASSERT_EQ(fields.size(), 4) << line.toStdString();
        for (QString &field : fields)
            field = unescaped(field);
        const int id = AppLocalizations::messageId(QLatin1StringView(fields.at(0).toLatin1()));
        ASSERT_GE(id, 0) << fields.at(0).toStdString();
        EXPECT_EQ(catalog->message(id, argumentsFor(id, fields.mid(1, 2))), fields.at(3))
            << fields.at(0).toStdString() << "(" << fields.at(1).toStdString() << ", "
            << fields.at(2).toStdString() << ")";
        ++rows;
    }
    EXPECT_GT(rows, 300);
}

std::set<std::string> englishKeys(const std::string &locale)
{
    if (locale == "th") {
        return {"abLoop",
                "appName",
                "baiduNetdiskCurrentAccount",
                "emptyLibraryGuideMoreWays",
                "emptyLibraryGuidePrimaryCta",
                "emptyLibraryGuideTitle",
                "examTagCet4",
                "examTagCet6",
                "examTagGre",
                "examTagIelts",
                "examTagToefl",
                "examTagTopik1",
                "examTagTopik2",
                "examTagTopik3",
                "examTagTopik4",
                "examTagTopik5",
                "examTagTopik6",
                "filterBaiduNetdisk",
                "linkImportSheetViewTutorial",
                "linkImportSubcategoryShortVideoDouyin",
                "linkImportSubcategoryShortVideoXiaohongshu",
                "linkImportTutorialAllChapters",
                "linkImportTutorialChapters",
                "linkImportTutorialTitle",
                "playerControlAbLoop",
                "readerTtsCloudLanguageUnsupported",
                "reviewProgress",
                "sentenceSnipTypeShort",
                "settingsAccountWechat",
                "settingsLanguageChooseAi",
                "tutorialChapterRednote",
                "wordBookExportFormatCsv",
                "wordBookExportFormatPdf",
                "wordBookFilterValueSeparator",
                "wordMasteryProgress"};
    }
    return {"appName",
            "baiduNetdiskCurrentAccount",
            "editWordJyutping",
            "editWordPinyin",
            "editWordReading",
            "examTagCet4",
            "examTagCet6",
            "examTagGk",
            "examTagGre",
            "examTagIelts",
            "examTagToefl",
            "examTagTopik1",
            "examTagTopik2",
            "examTagTopik3",
            "examTagTopik4",
            "examTagTopik5",
            "examTagTopik6",
            "filterBaiduNetdisk",
            "filterVideo",
            "linkImportPlatformRssGeneric",
            "linkImportPlatformShortVideo",
            "linkImportSubcategoryShortVideoDouyin",
            "linkImportSubcategoryShortVideoXiaohongshu",
            "linkTypeSpotifyShow",
            "playerControlAbLoop",
            "reviewProgress",
            "settingsAccountWechat",
            "settingsProxyTitle",
            "showFurigana",
            "showRomaji",
            "tutorialChapterRednote",
            "wordBookExportFormatCsv",
            "wordBookExportFormatPdf",
            "wordBookFilterValueSeparator",
            "wordMasteryProgress"};
}

TEST_P(ThaiVietnameseCatalogs, LeaveExactlyTheNamesOfServicesAndFormatsToEnglish)
{
    const std::string locale = GetParam().locale;
    const json::Object catalogFile = catalogFileOf(QString::fromStdString(locale));

    std::set<std::string> leftToEnglish;
    for (int id = 0; id < AppLocalizations::messageCount(); ++id) {
        const std::string key(AppLocalizations::messageKey(id).data(),
                              size_t(AppLocalizations::messageKey(id).size()));
        if (!catalogFile.contains(key))
            leftToEnglish.insert(key);
    }
    const std::set<std::string> expected = englishKeys(locale);
    ASSERT_EQ(expected.size(), 35u);
    EXPECT_EQ(leftToEnglish, expected);

    const auto catalog = GetParam().make();
    const AppLocalizationsEn english;
    for (const std::string &key : expected) {
        const int id = AppLocalizations::messageId(QLatin1StringView(key.c_str()));
        const std::vector<MessageValue> arguments = sampleArguments(id);
        EXPECT_EQ(catalog->message(id, arguments), english.message(id, arguments)) << key;
    }
    EXPECT_EQ(catalog->wordBookFilterValueSeparator(), QStringLiteral(", "));
}

bool isThaiLetter(char16_t c)
{
    return (c >= 0x0E01 && c <= 0x0E30) || c == 0x0E32 || c == 0x0E33 ||
           (c >= 0x0E40 && c <= 0x0E46);
}

bool isThaiMark(char16_t c)
{
    return c == 0x0E31 || (c >= 0x0E34 && c <= 0x0E3A) || (c >= 0x0E47 && c <= 0x0E4E);
}

// Every text a catalog shows: each message built with sample arguments, and each entry of its
// catalog file as written, so that every plural and select form is seen too.
std::vector<std::pair<std::string, QString>> everyText(const AppLocalizations &catalog)
{
    std::vector<std::pair<std::string, QString>> texts;
    for (int id = 0; id < AppLocalizations::messageCount(); ++id) {
        texts.emplace_back(AppLocalizations::messageKey(id).data(),
                           catalog.message(id, sampleArguments(id)));
    }
    for (const auto &entry : catalogFileOf(catalog.localeName())) {
        if (!entry.key().starts_with("@")) {
            const boost::json::string &text = entry.value().as_string();
            texts.emplace_back(std::string(entry.key()),
                               QString::fromUtf8(text.data(), qsizetype(text.size())));
        }
    }
    return texts;
}

TEST(ThaiCatalog, EveryVowelSignAndToneMarkSitsOnALetterAndNoThaiDigitIsUsed)
{
    const AppLocalizationsTh catalog;
    const auto texts = everyText(catalog);
    ASSERT_GT(texts.size(), 3000u);
    for (const auto &[key, text] : texts) {
        for (qsizetype i = 0; i < text.size(); ++i) {
            const char16_t c = text.at(i).unicode();
            EXPECT_FALSE(c >= 0x0E50 && c <= 0x0E59) << key << " at " << i;
            if (isThaiMark(c)) {
                const char16_t before = i > 0 ? text.at(i - 1).unicode() : u' ';
                EXPECT_TRUE(isThaiLetter(before) || isThaiMark(before)) << key << " at " << i;
            }
        }
    }
}

TEST(VietnameseCatalog, EveryTextIsComposed)
{
    const AppLocalizationsVi catalog;
    const auto texts = everyText(catalog);
    ASSERT_GT(texts.size(), 3000u);
    for (const auto &[key, text] : texts)
        EXPECT_EQ(text, text.normalized(QString::NormalizationForm_C)) << key;
}

struct EdgeCase
{
    const CatalogUnderTest *catalog;
    const char *key;
    std::vector<MessageValue> arguments;
    const char16_t *text;
};

TEST(ThaiVietnameseCatalogs, EdgeCases)
{
    const std::vector<EdgeCase> cases = {
        {&kThai, "reviewWordGrowthTotal", {1}, u"1 คำ"},
        {&kThai, "reviewWordGrowthTotal", {0}, u"0 คำ"},
        {&kThai, "reviewWordGrowthTotal", {-1}, u"-1 คำ"},
        {&kThai, "wordBookSourceCount", {1}, u"1 แหล่งข้อมูล"},
        {&kThai, "deleteSpeakerReassignPrompt", {1}, u"ย้ายบทพูด 1 ประโยคไปที่:"},
        {&kThai, "configuredLanguageName", {QStringLiteral("th"), QStringLiteral("x")}, u"ภาษาไทย"},
        {&kThai, "configuredLanguageName", {QStringLiteral("de"), QStringLiteral("X")}, u"X"},
        {&kThai, "automaticBackupStatus", {QStringLiteral("completed")}, u"สำรองแล้ว"},
        {&kThai, "automaticBackupStatus", {QStringLiteral("BackupState.completed")}, u"สำรองแล้ว"},
        {&kThai, "automaticBackupStatus", {QStringLiteral("paused")}, u"สำรองข้อมูล"},
        {&kThai,
         "playerCloudSyncMediaStatus",
         {QStringLiteral("paused"), QStringLiteral("วิดีโอ")},
         u"ตรวจสอบสถานะการซิงค์วิดีโอไม่ได้ แตะเพื่อลองอีกครั้ง"},
        {&kThai, "textImportSelectedItems", {1500, 2000}, u"เลือก 1500 จาก 2000 รายการ"},
        {&kThai, "studyStatsDurationHoursMinutes", {1, 5}, u"1 ชม. 5 นาที"},
        {&kThai, "scoreCharIntegrityMissing", {10, 3}, u"3 จากทั้งหมด 10 อักขระไม่ได้ถูกอ่านออกเสียง"},
        {&kThai, "wordCardOperationFailed", {QString()}, u"การดำเนินการไม่สำเร็จ: "},
        {&kThai, "wordCardOperationFailed", {QStringLiteral("detail")}, u"การดำเนินการไม่สำเร็จ: "},
        {&kThai, "abLoop", {}, u"AB Loop"},
        {&kThai, "abLoopCount", {}, u"จำนวนครั้งทำซ้ำ AB"},
        {&kThai, "delete", {}, u"ลบ"},
        {&kThai, "textImportSelectionLimit", {200}, u"สามารถเลือกได้สูงสุด 200 หน้าต่อครั้ง"},
        {&kThai, "textImportSelectionLimit", {5}, u"สามารถเลือกได้สูงสุด 200 หน้าต่อครั้ง"},
        {&kThai,
         "scoreJaVowelHint",
         {QStringLiteral("あ")},
         u"「ああ」 — ขยายสระที่ตรงกันและอยู่ติดกันให้เป็นสระยาวหนึ่งตัว อย่าเว้นวรรคระหว่างมัน"},
        {&kThai, "wordBookExportCount", {12345}, u"ส่งออก 12345 รายการ"},
        {&kThai, "speakerLabel", {-3}, u"ผู้พูด -3"},
        {&kThai, "aiHelpChunksError", {QStringLiteral(" a\nb ")}, u"คำอธิบายล้มเหลว:  a\nb "},
        {&kVietnamese, "reviewWordGrowthTotal", {1}, u"1 từ"},
        {&kVietnamese, "reviewWordGrowthTotal", {0}, u"0 từ"},
        {&kVietnamese, "wordBookSourceCount", {1}, u"1 nguồn"},
        {&kVietnamese, "deleteSpeakerReassignPrompt", {1}, u"Chuyển 1 câu của người này sang:"},
        {&kVietnamese, "deleteSpeakerReassignPrompt", {3}, u"Chuyển 3 câu của người này sang:"},
        {&kVietnamese, "textImportDialogueStatus", {1}, u"Hội thoại · 1 người nói"},
        {&kVietnamese, "textImportDialogueStatus", {21}, u"Hội thoại · 21 người nói"},
        {&kVietnamese,
         "configuredLanguageName",
         {QStringLiteral("vi"), QStringLiteral("x")},
         u"Tiếng Việt"},
        {&kVietnamese, "configuredLanguageName", {QStringLiteral("en"), QStringLiteral("X")}, u"X"},
        {&kVietnamese, "automaticBackupStatus", {QStringLiteral("paused")}, u"Sao lưu"},
        {&kVietnamese,
         "playerCloudSyncMediaStatus",
         {QStringLiteral("paused"), QStringLiteral("Video")},
         u"Video: không thể kiểm tra đồng bộ. Nhấn để thử lại."},
        {&kVietnamese,
         "playerCloudSyncMediaStatus",
         {QStringLiteral("SyncState.uploading"), QStringLiteral("Video")},
         u"Video: đang tải lên đám mây…"},
        {&kVietnamese,
         "scoreCharIntegrityMissing",
         {10, 3},
         u"3 trong tổng số 10 ký tự chưa được đọc"},
        {&kVietnamese,
         "wordCardOperationFailed",
         {QStringLiteral("detail")},
         u"Thao tác thất bại: "},
        {&kVietnamese, "delete", {}, u"Xóa"},
        {&kVietnamese, "wordBookFilterClear", {}, u"Xóa"},
        {&kVietnamese, "previous", {}, u"Quay lại"},
        {&kVietnamese, "textImportSelectionLimit", {200}, u"Chọn tối đa 200 trang cùng lúc."},
        {&kVietnamese, "textImportSelectionLimit", {7}, u"Chọn tối đa 200 trang cùng lúc."},
        {&kVietnamese,
         "scoreJaVowelHint",
         {QStringLiteral("う")},
         u"「うう」— kéo dài các nguyên âm liền kề khớp thành một nguyên âm dài, không tách chúng ra"},
        {&kVietnamese, "wordBookExportCount", {12345}, u"Xuất 12345 mục"},
        {&kVietnamese, "textImportSelectedItems", {1500, 2000}, u"1500 trên 2000 đã chọn"},
    };
    for (const EdgeCase &edge : cases) {
        const auto catalog = edge.catalog->make();
        const int id = AppLocalizations::messageId(QLatin1StringView(edge.key));
        ASSERT_GE(id, 0) << edge.key;
        EXPECT_EQ(catalog->message(id, edge.arguments), QString::fromUtf16(edge.text))
            << edge.catalog->locale << ": " << edge.key;
    }
}

TEST_P(ThaiVietnameseCatalogs, NameTheirLocaleAndOfferFunctionValuesThatAnswerAsTheirMessages)
{
    const auto catalog = GetParam().make();
    EXPECT_EQ(catalog->localeName(), QLatin1StringView(GetParam().locale));

    const QString language = QStringLiteral("<language>");
    EXPECT_EQ(catalog->textImportReadInLanguageFunction()(language),
              catalog->textImportReadInLanguage(language));
    EXPECT_EQ(catalog->textImportWriteInLanguageFunction()(language),
              catalog->textImportWriteInLanguage(language));
    EXPECT_EQ(catalog->pdfPageChapterTitleFunction()(MessageValue(12)),
              catalog->pdfPageChapterTitle(MessageValue(12)));

    const QString notice = catalog->volatileSourceNoticeContent(QStringLiteral("<site>"));
    EXPECT_EQ(notice.count(QStringLiteral("<site>")), 2) << notice.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Locales, ThaiVietnameseCatalogs, testing::Values(kThai, kVietnamese),
                         [](const testing::TestParamInfo<CatalogUnderTest> &info) {
                             return std::string(info.param.locale);
                         });

} // namespace
