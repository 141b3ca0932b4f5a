// The Japanese and Korean catalogs: every quoted text and template, the messages they leave to the
// English catalog, the scripts of the Korean texts and the edge cases of their forms.

#include "core/json/json.h"
#include "l10n/app_localizations_catalogs.h"

#include "sample_arguments.h"

#include <gtest/gtest.h>

#include <QFile>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

using namespace velmo;
using velmo::l10n_testing::sampleArguments;
using namespace Qt::StringLiterals;

// Named, so the unity build can join this file with the other catalog tests.
namespace japanese_korean_catalogs {
namespace {

QString text(const char16_t *literal)
{
    return QString::fromUtf16(literal);
}

QString fromJson(boost::json::string_view value)
{
    return QString::fromUtf8(value.data(), qsizetype(value.size()));
}

json::Object readJsonFile(const QString &path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return json::parse(file.readAll()).as_object();
}

// The texts a catalog file holds, by key (metadata left out).
std::map<QString, QString> catalogTexts(const char *locale)
{
    const json::Object catalog = readJsonFile(
        QStringLiteral(VELMO_L10N_ARB_DIR "/app_%1.arb").arg(QLatin1StringView(locale)));
    std::map<QString, QString> texts;
    for (const auto &entry : catalog) {
        if (!entry.key().starts_with('@'))
            texts[fromJson(entry.key())] = fromJson(entry.value().as_string());
    }
    return texts;
}

// One row of a fixture: a message, its arguments (integers and marker texts) and the exact text.
struct QuotedRow
{
    QString key;
    std::vector<MessageValue> arguments;
    QString expected;
};

std::vector<QuotedRow> quotedRows(const char *fixture)
{
    QFile file(QStringLiteral(VELMO_L10N_TEST_DIR "/%1").arg(QLatin1StringView(fixture)));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << fixture;
    const json::Value fixtureRows = json::parse(file.readAll());
    std::vector<QuotedRow> rows;
    for (const boost::json::value &entry : fixtureRows.as_array()) {
        const boost::json::array &fields = entry.as_array();
        QuotedRow row{fromJson(fields.at(0).as_string()), {}, fromJson(fields.at(2).as_string())};
        for (const boost::json::value &argument : fields.at(1).as_array()) {
            if (argument.is_int64())
                row.arguments.emplace_back(argument.as_int64());
            else
                row.arguments.emplace_back(fromJson(argument.as_string()));
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

const std::set<QString> kJapaneseEnglishKeys = {
    u"examTagCet4"_s,
    u"examTagCet6"_s,
    u"examTagGre"_s,
    u"examTagIelts"_s,
    u"examTagToefl"_s,
    u"examTagTopik1"_s,
    u"examTagTopik2"_s,
    u"examTagTopik3"_s,
    u"examTagTopik4"_s,
    u"examTagTopik5"_s,
    u"examTagTopik6"_s,
    u"playerControlAbLoop"_s,
    u"reviewProgress"_s,
    u"settingsAccountWechat"_s,
    u"settingsLanguageChooseAi"_s,
    u"tutorialChapterRednote"_s,
    u"wordBookExportFormatCsv"_s,
    u"wordBookExportFormatPdf"_s,
    u"wordMasteryProgress"_s,
};

const std::set<QString> kKoreanEnglishKeys = {
    u"addSentence"_s,
    u"addWord"_s,
    u"addWordAfter"_s,
    u"addWordBefore"_s,
    u"advancedTiming"_s,
    u"aiSplit"_s,
    u"batchTranscriptBottomCancelled"_s,
    u"batchTranscriptBottomCompleted"_s,
    u"batchTranscriptBottomFailure"_s,
    u"batchTranscriptBottomInitial"_s,
    u"batchTranscriptBottomRunning"_s,
    u"batchTranscriptCancelPending"_s,
    u"batchTranscriptCancelledCount"_s,
    u"batchTranscriptDone"_s,
    u"batchTranscriptFailedCount"_s,
    u"batchTranscriptGlobalError"_s,
    u"batchTranscriptImportTitle"_s,
    u"batchTranscriptKeepOpenContent"_s,
    u"batchTranscriptKeepOpenTitle"_s,
    u"batchTranscriptLeaveConfirm"_s,
    u"batchTranscriptLeaveContent"_s,
    u"batchTranscriptLeaveTitle"_s,
    u"batchTranscriptMissingArgsMessage"_s,
    u"batchTranscriptMissingArgsTitle"_s,
    u"batchTranscriptNoticeContent"_s,
    u"batchTranscriptNoticeTitle"_s,
    u"batchTranscriptProgressLabel"_s,
    u"batchTranscriptReadyCount"_s,
    u"batchTranscriptStart"_s,
    u"batchTranscriptStatusCancelled"_s,
    u"batchTranscriptStatusChunking"_s,
    u"batchTranscriptStatusConverting"_s,
    u"batchTranscriptStatusFailed"_s,
    u"batchTranscriptStatusPreparing"_s,
    u"batchTranscriptStatusQueued"_s,
    u"batchTranscriptStatusReady"_s,
    u"batchTranscriptStatusSubmitted"_s,
    u"batchTranscriptStatusSubmitting"_s,
    u"batchTranscriptStatusUploading"_s,
    u"batchTranscriptSubmittedCount"_s,
    u"batchTranscriptTotalLabel"_s,
    u"editWordJyutping"_s,
    u"editWordPinyin"_s,
    u"emptyLibraryGuideMoreWays"_s,
    u"emptyLibraryGuidePrimaryCta"_s,
    u"emptyLibraryGuideTitle"_s,
    u"endTimeSeconds"_s,
    u"examTagCet4"_s,
    u"examTagCet6"_s,
    u"examTagGre"_s,
    u"examTagToefl"_s,
    u"examTagTopik1"_s,
    u"examTagTopik2"_s,
    u"examTagTopik3"_s,
    u"examTagTopik4"_s,
    u"examTagTopik5"_s,
    u"examTagTopik6"_s,
    u"invalidTimeRange"_s,
    u"invalidTimeValue"_s,
    u"linkImportSheetViewTutorial"_s,
    u"linkImportTutorialAllChapters"_s,
    u"linkImportTutorialChapters"_s,
    u"linkImportTutorialTitle"_s,
    u"mergeSentences"_s,
    u"noChangesToSave"_s,
    u"pausePreview"_s,
    u"phoneticOff"_s,
    u"phoneticUk"_s,
    u"phoneticUs"_s,
    u"playPreview"_s,
    u"playerControlAbLoop"_s,
    u"proxyAddProxy"_s,
    u"proxyAddTitle"_s,
    u"proxyConnectionFailed"_s,
    u"proxyConnectionOk"_s,
    u"proxyConnectionSection"_s,
    u"proxyCredentialsSection"_s,
    u"proxyEditTitle"_s,
    u"proxyEnableBeforeTesting"_s,
    u"proxyInvalidHostPort"_s,
    u"proxyOff"_s,
    u"proxyPasswordHint"_s,
    u"proxySettingsTitle"_s,
    u"proxyStatusConnected"_s,
    u"proxyStatusDisconnected"_s,
    u"proxyStatusFailed"_s,
    u"proxyStatusNotTested"_s,
    u"proxyStatusOff"_s,
    u"proxyStatusSaved"_s,
    u"proxyStatusTesting"_s,
    u"proxyUsernameHint"_s,
    u"reviewProgress"_s,
    u"sentenceMergeSplitTitle"_s,
    u"sentenceSnipTypeShort"_s,
    u"sentenceText"_s,
    u"setEndTime"_s,
    u"setStartTime"_s,
    u"settingsAccountWechat"_s,
    u"settingsLanguageChooseAi"_s,
    u"settingsProxyDescription"_s,
    u"settingsProxyTitle"_s,
    u"spotifyImportEpisodeNotFoundDescription"_s,
    u"spotifyImportEpisodeNotFoundTitle"_s,
    u"spotifyImportExclusiveContentUnsupported"_s,
    u"spotifyImportFindingEpisode"_s,
    u"startTimeSeconds"_s,
    u"timeOutOfRange"_s,
    u"transcriptProcessingContent"_s,
    u"transcriptProcessingRefresh"_s,
    u"transcriptProcessingStatus"_s,
    u"transcriptProcessingTitle"_s,
    u"wordBookExportFormatCsv"_s,
    u"wordBookExportFormatPdf"_s,
    u"wordBookFilterValueSeparator"_s,
    u"wordMasteryProgress"_s,
};

struct CatalogCase
{
    const char *locale;
    std::function<std::unique_ptr<AppLocalizations>()> create;
    const char *fixture;
    const std::set<QString> *englishKeys;
};

std::vector<CatalogCase> catalogCases()
{
    return {
        {"ja", [] { return std::make_unique<AppLocalizationsJa>(); }, "japanese_quoted_texts.json",
         &kJapaneseEnglishKeys},
        {"ko", [] { return std::make_unique<AppLocalizationsKo>(); }, "korean_quoted_texts.json",
         &kKoreanEnglishKeys},
    };
}

TEST(JapaneseKoreanCatalogs, EveryQuotedTextAndTemplateRendersExactly)
{
    for (const CatalogCase &catalogCase : catalogCases()) {
        const auto catalog = catalogCase.create();
        const std::vector<QuotedRow> rows = quotedRows(catalogCase.fixture);
        ASSERT_GT(rows.size(), 300u) << catalogCase.fixture;
        for (const QuotedRow &row : rows) {
            const int id = AppLocalizations::messageId(QLatin1StringView(row.key.toLatin1()));
            ASSERT_GE(id, 0) << row.key.toStdString();
            EXPECT_EQ(catalog->message(id, row.arguments), row.expected)
                << catalogCase.locale << ": " << row.key.toStdString();
        }
    }
}

TEST(JapaneseKoreanCatalogs, ExactlyTheListedMessagesShowTheEnglishTexts)
{
    EXPECT_EQ(kJapaneseEnglishKeys.size(), 19u);
    EXPECT_EQ(kKoreanEnglishKeys.size(), 115u);
    const AppLocalizationsEn english;
    for (const CatalogCase &catalogCase : catalogCases()) {
        const auto catalog = catalogCase.create();
        const std::map<QString, QString> own = catalogTexts(catalogCase.locale);
        std::set<QString> leftToEnglish;
        for (int id = 0; id < AppLocalizations::messageCount(); ++id) {
            const QString key = AppLocalizations::messageKey(id);
            const QLatin1StringView kinds = AppLocalizations::messageArgumentKinds(id);
            const std::vector<MessageValue> arguments = sampleArguments(kinds);
            if (!own.contains(key)) {
                leftToEnglish.insert(key);
                EXPECT_EQ(catalog->message(id, arguments), english.message(id, arguments))
                    << catalogCase.locale << ": " << key.toStdString();
            } else if (kinds.isEmpty()) {
                // A constant of the catalog's own is not the English text left untranslated.
                EXPECT_NE(catalog->message(id), english.message(id))
                    << catalogCase.locale << ": " << key.toStdString();
            }
        }
        EXPECT_EQ(leftToEnglish, *catalogCase.englishKeys) << catalogCase.locale;
    }
    EXPECT_EQ(AppLocalizationsKo().wordBookFilterValueSeparator(), u", "_s);
    EXPECT_EQ(AppLocalizationsKo().batchTranscriptProgressLabel(1, 4), u"1 / 4 processed"_s);
}

// Han characters or kana: ideographs, hiragana, katakana (with the prolonged sound mark) and
// half-width katakana.
bool isHanOrKana(QChar c)
{
    const QChar::Script script = c.script();
    const char16_t code = c.unicode();
    return script == QChar::Script_Han || script == QChar::Script_Hiragana ||
           script == QChar::Script_Katakana || (code >= 0x3040 && code <= 0x30FF) ||
           (code >= 0x31F0 && code <= 0x31FF) || (code >= 0xFF66 && code <= 0xFF9F);
}

TEST(KoreanCatalog, TextsAreHangulLatinDigitsPunctuationAndSymbols)
{
    const std::set<QString> foreignTexts = {u"scoreJaChouonGood"_s, u"scoreJaSokuonGood"_s,
                                            u"linkTypeDouyin"_s, u"linkTypeXiaohongshu"_s};
    for (const auto &[key, value] : catalogTexts("ko")) {
        const bool hasHanOrKana = std::any_of(value.cbegin(), value.cend(), isHanOrKana);
        if (foreignTexts.contains(key)) {
            EXPECT_TRUE(hasHanOrKana) << key.toStdString();
            continue;
        }
        for (const QChar c : value) {
            const bool allowed =
                !isHanOrKana(c) && (!c.isLetter() || c.script() == QChar::Script_Hangul ||
                                    c.script() == QChar::Script_Latin);
            EXPECT_TRUE(allowed) << key.toStdString() << ": U+" << std::hex << int(c.unicode());
        }
    }
}

TEST(JapaneseKoreanCatalogs, EdgeCasesOfCountsCasesAndIgnoredArguments)
{
    const AppLocalizationsJa ja;
    const AppLocalizationsKo ko;
    const std::vector<std::pair<QString, QString>> cases = {
        {ja.localeName(), u"ja"_s},
        {ja.reviewWordGrowthTotal(1), text(u"1単語")},
        {ja.reviewWordGrowthTotal(0), text(u"0単語")},
        {ja.reviewWordGrowthTotal(-1), text(u"-1単語")},
        {ja.wordBookSourceCount(1), text(u"1 ソース")},
        {ja.wordBookSourceCount(3), text(u"3 ソース")},
        {ja.deleteSpeakerReassignPrompt(1), text(u"1 件のセリフの移動先：")},
        {ja.textImportDialogueStatus(1), text(u"会話 · 1人")},
        {ja.ocrImportRecognitionProgress(3, 10), text(u"10枚中3枚を読み取り済み")},
        {ja.pdfAiImportProgress(3, 10), text(u"10ページ中 3 ページ完了")},
        {ja.textImportSelectedItems(2, 9), text(u"全9件中2件を選択中")},
        {ja.scoreJaVowelHint(text(u"あ")),
         text(u"「ああ」は途中で切らず、ひと続きに伸ばしましょう")},
        {ja.automaticBackupStatus(u"unknownState"_s), text(u"バックアップ")},
        {ja.automaticBackupStatus(u"BackupState.uploading"_s), text(u"バックアップ中")},
        {ja.configuredLanguageName(u"de"_s, u"Deutsch"_s), u"Deutsch"_s},
        {ja.delete_(), text(u"削除")},
        {ja.settingsAccountDeleteConfirmDelete(), text(u"削除")},
        {ja.offlineClear(), text(u"削除")},
        {ja.sentenceSnipRemove(), text(u"削除")},
        {ja.wordRelationOf(text(u"反意語"), u"happy"_s), text(u"happy の反意語")},
        {ja.textImportSelectionLimit(200), ja.textImportSelectionLimit(5)},
        {ja.textImportSelectionLimit(5), text(u"一度に最大200ページを選択できます")},
        {ja.wordCardOperationFailed(u"timeout"_s), text(u"操作に失敗しました: ")},
        {ja.wordCardOperationFailed(QString()), text(u"操作に失敗しました: ")},
        {ja.wordBookExportCount(12345), text(u"12345件を書き出す")},
        {ja.textImportReadInLanguageFunction()(text(u"英語")),
         ja.textImportReadInLanguage(text(u"英語"))},
        {ja.textImportWriteInLanguageFunction()(text(u"英語")),
         ja.textImportWriteInLanguage(text(u"英語"))},
        {ja.pdfPageChapterTitleFunction()(4), ja.pdfPageChapterTitle(4)},
        {ja.pdfPageChapterTitle(4), text(u"ページ 4")},
        {ja.settingsDeviceLogoutContent(u" Pixel\n8 "_s),
         text(u"\" Pixel\n8 \"をログアウトしますか？")},

        {ko.localeName(), u"ko"_s},
        {ko.reviewWordGrowthTotal(1), text(u"1 단어")},
        {ko.reviewWordGrowthTotal(2), text(u"2 단어")},
        {ko.wordBookSourceCount(1), text(u"1개의 소스")},
        {ko.wordBookSourceCount(5), text(u"5개의 소스")},
        {ko.deleteSpeakerReassignPrompt(1), text(u"1개 대사를 옮길 대상:")},
        {ko.textImportDialogueStatus(1), text(u"대화 · 1명")},
        {ko.scoreCharIntegrityMissing(10, 3), text(u"3/10개의 문자가 읽히지 않았습니다")},
        {ko.textImportSelectedItems(2, 9), text(u"전체 9개 중 2개 선택됨")},
        {ko.ocrImportRecognitionProgress(3, 10), text(u"전체 10장 중 3장 인식 완료")},
        {ko.configuredLanguageName(u"es"_s, u"X"_s), text(u"스페인어")},
        {ko.configuredLanguageName(u"ko"_s, u"X"_s), u"X"_s},
        {ko.automaticBackupStatus(u"unknownState"_s), text(u"백업")},
        {ko.batchTranscriptStatusQueued(), u"Queued"_s},
        {ko.proxySettingsTitle(), u"Proxy Settings"_s},
        {ko.batchTranscriptProgressLabel(1, 4), u"1 / 4 processed"_s},
        {ko.proxyOff(), u"Off"_s},
        {ko.phoneticOff(), u"OFF"_s},
        {ko.expressionTypesOff(), text(u"꺼짐")},
        {ko.settingsAnnotationOff(), text(u"꺼짐")},
        {ko.wordRelationOf(text(u"반의어"), u"happy"_s), text(u"happy의 반의어")},
        {ko.textImportSelectionLimit(200), ko.textImportSelectionLimit(5)},
        {ko.wordCardOperationFailed(u"timeout"_s), text(u"작업 실패: ")},
        {ko.wordBookExportCount(12345), text(u"12345개 항목 내보내기")},
        {ko.textImportReadInLanguageFunction()(text(u"영어")),
         ko.textImportReadInLanguage(text(u"영어"))},
        {ko.textImportWriteInLanguageFunction()(text(u"영어")),
         ko.textImportWriteInLanguage(text(u"영어"))},
        {ko.pdfPageChapterTitleFunction()(4), text(u"페이지 4")},
    };
    for (std::size_t index = 0; index < cases.size(); ++index)
        EXPECT_EQ(cases[index].first, cases[index].second) << "case " << index;
}

TEST(JapaneseKoreanCatalogs, TextsWrittenToTheirDescription)
{
    const AppLocalizationsJa ja;
    const AppLocalizationsKo ko;
    for (const QString &notice :
         {ja.volatileSourceNoticeContent(u"<site>"_s), ko.volatileSourceNoticeContent(u"<site>"_s)})
        EXPECT_EQ(notice.count(u"<site>"_s), 2) << notice.toStdString();

    // An opening sentence, the list of what stays and the list of what goes, then the question.
    const QStringList paragraphs = ja.segmentRecreateWarningContent().split(u"\n\n"_s);
    ASSERT_EQ(paragraphs.size(), 4);
    for (const QString &list : {paragraphs.at(1), paragraphs.at(2)}) {
        const QStringList lines = list.split(u'\n');
        ASSERT_GE(lines.size(), 2);
        EXPECT_TRUE(lines.first().endsWith(u'：')) << lines.first().toStdString();
        for (qsizetype line = 1; line < lines.size(); ++line)
            EXPECT_TRUE(lines.at(line).startsWith(u"• "_s)) << lines.at(line).toStdString();
    }
    EXPECT_EQ(paragraphs.at(3), text(u"区間を作り直しますか？"));

    EXPECT_TRUE(ja.settingsAccountDeleteConfirmContent().contains(u"Brisko"_s));
    EXPECT_TRUE(ja.baiduNetdiskSpeedTipContent().contains(u"Brisko"_s));
    EXPECT_TRUE(ko.settingsAccountDeleteConfirmContent().contains(u"Velmorakinto"_s));
    EXPECT_FALSE(ko.settingsAccountDeleteConfirmContent().contains(u"Brisko"_s));
    EXPECT_TRUE(ko.baiduNetdiskSpeedTipContent().contains(u"Brisko"_s));
}

} // namespace
} // namespace japanese_korean_catalogs
