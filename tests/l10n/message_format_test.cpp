// How formatted messages build their texts: plural and select forms, arguments, fallback texts
// and messages offered as function values.

#include "l10n/app_localizations_lookup.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

using namespace velmo;

namespace {

auto offering(std::set<QString> names)
{
    return [names = std::move(names)](QStringView name) { return names.contains(name.toString()); };
}

TEST(PluralRules, CountsFallIntoTheCategoriesOfTheLocale)
{
    const struct
    {
        const char16_t *locale;
        qint64 count;
        const char16_t *category;
    } cases[] = {
        {u"en", 1, u"one"},    {u"en", 0, u"other"},         {u"en", 2, u"other"},
        {u"en", 21, u"other"}, {u"ru", 1, u"one"},           {u"ru", 21, u"one"},
        {u"ru", 22, u"few"},   {u"ru", 25, u"many"},         {u"ru", 11, u"many"},
        {u"ru", 0, u"many"},   {u"ar", 0, u"zero"},          {u"ar", 2, u"two"},
        {u"ja", 1, u"other"},  {u"zh_Hant_TW", 1, u"other"}, {u"en_ISO", 1, u"one"},
        {u"xx", 1, u"other"},  {u"en", -1, u"other"},        {u"ru", -21, u"other"},
    };
    for (const auto &entry : cases) {
        EXPECT_EQ(l10n::pluralCategory(QStringView(entry.locale), entry.count),
                  QString::fromUtf16(entry.category))
            << QString::fromUtf16(entry.locale).toStdString() << " " << entry.count;
    }
}

TEST(PluralRules, ExactFormsComeFirstThenTheCategoryForm)
{
    const std::set<QString> english = {QStringLiteral("=1"), QStringLiteral("other")};
    const std::set<QString> russian = {QStringLiteral("=1"), QStringLiteral("few"),
                                       QStringLiteral("many"), QStringLiteral("other")};
    const struct
    {
        const char16_t *locale;
        qint64 count;
        std::set<QString> forms;
        const char16_t *chosen;
    } cases[] = {
        {u"en", 1, english, u"=1"},
        {u"en", 0, english, u"other"},
        {u"en", 21, english, u"other"},
        {u"ja", 1, english, u"=1"},
        {u"ja", 21, english, u"other"},
        // Russian: 21 is "one" and shows the one-form, 22 "few", 25 "many".
        {u"ru", 21, russian, u"=1"},
        {u"ru", 22, russian, u"few"},
        {u"ru", 25, russian, u"many"},
        {u"ru", 25, english, u"other"},
        // An exact form beats the category of its count.
        {u"ru", 0, {QStringLiteral("=0"), QStringLiteral("many"), QStringLiteral("other")}, u"=0"},
        {u"en", 2, {QStringLiteral("=2"), QStringLiteral("other")}, u"=2"},
        // The category "two" takes =2, else few.
        {u"sl", 102, {QStringLiteral("few"), QStringLiteral("other")}, u"few"},
        {u"ar", 0, {QStringLiteral("other")}, u"other"},
    };
    for (const auto &entry : cases) {
        EXPECT_EQ(
            l10n::pluralFormName(QStringView(entry.locale), entry.count, offering(entry.forms)),
            QString::fromUtf16(entry.chosen))
            << QString::fromUtf16(entry.locale).toStdString() << " " << entry.count;
    }
}

TEST(SelectForms, TheKeyOrItsPartAfterTheLastDotNamesTheCase)
{
    const auto cases =
        offering({QStringLiteral("uploading"), QStringLiteral("failed"), QStringLiteral("other")});
    EXPECT_EQ(l10n::selectCaseName(u"uploading", cases), QStringLiteral("uploading"));
    EXPECT_EQ(l10n::selectCaseName(u"MediaUploadStatus.uploading", cases),
              QStringLiteral("uploading"));
    EXPECT_EQ(l10n::selectCaseName(u"a.b.failed", cases), QStringLiteral("failed"));
    EXPECT_EQ(l10n::selectCaseName(u"uploading.", cases), QStringLiteral("other"));
    EXPECT_EQ(l10n::selectCaseName(u"paused", cases), QStringLiteral("other"));
    EXPECT_EQ(l10n::selectCaseName(u"", cases), QStringLiteral("other"));
}

TEST(FormattedMessages, PluralAndSelectMessagesOfTheEnglishCatalog)
{
    const AppLocalizationsEn l10n;
    EXPECT_EQ(l10n.reviewWordGrowthTotal(1), QStringLiteral("1 word"));
    EXPECT_EQ(l10n.reviewWordGrowthTotal(0), QStringLiteral("0 words"));
    EXPECT_EQ(l10n.reviewWordGrowthTotal(21), QStringLiteral("21 words"));
    EXPECT_EQ(l10n.deleteSpeakerReassignPrompt(1), QStringLiteral("Move its 1 line to:"));
    EXPECT_EQ(l10n.deleteSpeakerReassignPrompt(2), QStringLiteral("Move its 2 lines to:"));
    EXPECT_EQ(l10n.textImportDialogueStatus(3), QString::fromUtf16(u"Dialogue \u00B7 3 speakers"));

    const QString video = l10n.playerCloudSyncOriginalVideo();
    EXPECT_EQ(l10n.playerCloudSyncMediaStatus(QStringLiteral("uploading"), video),
              QStringLiteral("Original video: uploading to the cloud..."));
    EXPECT_EQ(l10n.playerCloudSyncMediaStatus(QStringLiteral("AwesomeMediaUploadStatus.uploading"),
                                              video),
              QStringLiteral("Original video: uploading to the cloud..."));
    EXPECT_EQ(l10n.playerCloudSyncMediaStatus(QStringLiteral("paused"), video),
              QStringLiteral("Original video: unable to check cloud sync. Tap to retry."));
    EXPECT_EQ(l10n.configuredLanguageName(QStringLiteral("es"), QStringLiteral("Castellano")),
              QStringLiteral("Spanish"));
    EXPECT_EQ(l10n.configuredLanguageName(QStringLiteral("fr"), QStringLiteral("Fran\u00e7ais")),
              QStringLiteral("Fran\u00e7ais"));
    EXPECT_EQ(l10n.automaticBackupStatus(QStringLiteral("completed")), QStringLiteral("Backed up"));
    EXPECT_EQ(l10n.automaticBackupStatus(QStringLiteral("unknown")), QStringLiteral("Backup"));
}

TEST(FormattedMessages, RussianCountsChooseTheRussianForms)
{
    // The Russian catalog has no texts of its own yet: it shows the English text, built exactly as
    // the English catalog builds it, so 21 reads "21 words" and never the English one-form.
    const AppLocalizationsRu russian;
    EXPECT_EQ(russian.localeName(), QStringLiteral("ru"));
    EXPECT_EQ(russian.reviewWordGrowthTotal(21), QStringLiteral("21 words"));
    EXPECT_EQ(russian.wordBookSourceCount(1), QStringLiteral("1 source"));
    EXPECT_EQ(russian.wordBookSourceCount(22), QStringLiteral("22 sources"));
}

TEST(FormattedMessages, ArgumentsStandAsGiven)
{
    const AppLocalizationsEn l10n;
    EXPECT_EQ(l10n.speakerLabel(0), QStringLiteral("Speaker 0"));
    EXPECT_EQ(l10n.speakerLabel(12345), QStringLiteral("Speaker 12345"));
    EXPECT_EQ(l10n.speakerLabel(-3), QStringLiteral("Speaker -3"));
    EXPECT_EQ(l10n.contentSourceUploader(QStringLiteral("  Lee \nKim ")),
              QStringLiteral("Uploader:   Lee \nKim "));
    EXPECT_EQ(l10n.pdfPageChapterTitle(7), QStringLiteral("Page 7"));
    EXPECT_EQ(l10n.pdfPageChapterTitle(QStringLiteral("vii")), QStringLiteral("Page vii"));
    EXPECT_EQ(l10n.libraryLoadFailed(2.5), QStringLiteral("Could not load: 2.5"));
    EXPECT_EQ(l10n.libraryLoadFailed(true), QStringLiteral("Could not load: true"));
    // The part done stays the part done whatever the order of a template.
    EXPECT_EQ(l10n.scoreCharIntegrityMissing(10, 3),
              QStringLiteral("3 of 10 characters were not read"));
}

TEST(FormattedMessages, SomeMessagesIgnoreTheirArgument)
{
    const AppLocalizationsEn l10n;
    EXPECT_EQ(l10n.textImportSelectionLimit(200), l10n.textImportSelectionLimit(5));
    EXPECT_TRUE(l10n.textImportSelectionLimit(5).contains(QStringLiteral("200")));
    EXPECT_EQ(l10n.wordCardOperationFailed(QString()), QStringLiteral("Operation failed: "));
    EXPECT_EQ(l10n.wordCardOperationFailed(QStringLiteral("timeout")),
              QStringLiteral("Operation failed: "));
}

TEST(FormattedMessages, FunctionValuesAnswerLikeTheMessageAndOutliveTheCatalog)
{
    auto catalog = lookupAppLocalizations(AppLocale(QStringLiteral("de")));
    const QString direct = catalog->textImportReadInLanguage(QStringLiteral("French"));
    const auto readIn = catalog->textImportReadInLanguageFunction();
    const auto writeIn = catalog->textImportWriteInLanguageFunction();
    const auto pageTitle = catalog->pdfPageChapterTitleFunction();
    catalog.reset();
    EXPECT_EQ(readIn(QStringLiteral("French")), direct);
    EXPECT_EQ(writeIn(QStringLiteral("French")), QStringLiteral("Write in French"));
    EXPECT_EQ(pageTitle(12), QStringLiteral("Page 12"));
}

// A catalog without a text of its own answers with its fallback's text, chosen under the
// fallback's plural rules.
TEST(CatalogChains, ARegionalCatalogAnswersFromItsParent)
{
    using namespace velmo::l10n;
    const Part parts[] = {
        {Part::Plural, 0, 2, 0, nullptr}, {Part::Argument, 0, 0, 0, nullptr},
        {Part::Text, 0, 5, 0, u" ONE!"},  {Part::Argument, 0, 0, 0, nullptr},
        {Part::Text, 0, 6, 0, u" OTHER"}, {Part::Text, 0, 3, 0, u"own"},
    };
    const Form forms[] = {{u"=1", 2, 1, 2}, {u"other", 5, 3, 2}};
    std::vector<Message> parentMessages(kMessageCount, Message{0, 0, false});
    std::vector<Message> childMessages(kMessageCount, Message{0, 0, false});
    parentMessages[0] = {0, 1, true};
    parentMessages[1] = {5, 1, true};
    childMessages[1] = {5, 1, true};
    const CatalogData parent{u"en", nullptr, parentMessages.data(), parts, forms};
    const CatalogData child{u"ru", &parent, childMessages.data(), parts, forms};

    EXPECT_EQ(&owningCatalog(child, 0), &parent);
    EXPECT_EQ(&owningCatalog(child, 1), &child);
    const std::vector<MessageValue> twentyOne{MessageValue(21)};
    EXPECT_EQ(formatMessage(child, 0, twentyOne), QStringLiteral("21 OTHER"));
    EXPECT_EQ(formatMessage(child, 0, std::vector<MessageValue>{MessageValue(1)}),
              QStringLiteral("1 ONE!"));
    EXPECT_EQ(formatMessage(child, 1, {}), QStringLiteral("own"));
}

} // namespace
