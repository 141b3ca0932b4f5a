// The popup layer and the kit's dialogs over an offscreen window: placement, completion with a
// value or none, barrier dismissal, completeDialog from inside a popup, the router hooks, the
// alert dialog, the action sheet, the number input and the language picker, and the clipboard
// and PNG helpers.

#include "core/widgets/dialogs/adaptive_dialog.h"
#include "core/widgets/dialogs/app_action_sheet.h"
#include "core/widgets/dialogs/app_alert_dialog.h"
#include "core/widgets/dialogs/language_picker_dialog.h"
#include "core/widgets/dialogs/number_input_dialog.h"
#include "core/widgets/gui_helpers.h"
#include "core/widgets/popup/popup_layer.h"

#include "support/await_task.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalSpy>
#include <QTest>

#include <stdexcept>

namespace velmo {
namespace {

using testing::awaitTask;

class Dialogs : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window.resize(1000, 700);
        page = new QWidget(&window);
        page->setGeometry(window.rect());
        window.show();
    }

    PopupLayer &layer() { return *PopupLayer::find(page); }

    // A content part of a fixed preferred size.
    static QWidget *content(QSize size = QSize(300, 200))
    {
        auto *widget = new QWidget;
        widget->setMinimumSize(size);
        return widget;
    }

    template<typename T>
    T *find(const QString &name)
    {
        return layer().top() ? layer().top()->findChild<T *>(name) : nullptr;
    }

    void click(const QString &buttonName)
    {
        auto *button = find<QAbstractButton>(buttonName);
        ASSERT_NE(button, nullptr) << buttonName.toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
    }

    void clickBarrier() { QTest::mouseClick(layer().top(), Qt::LeftButton, {}, QPoint(3, 3)); }

    QWidget window;
    QWidget *page = nullptr;
};

TEST_F(Dialogs, AdaptiveDialogIsCentredAtMostMaxWidthAndCompletesWithItsValue)
{
    QWidget *body = content();
    AdaptiveDialogOptions options;
    options.title = QStringLiteral("Appearance");
    options.maxWidth = 420;
    auto task = AdaptiveDialog::show(body, page, options);

    PopupRoute *route = layer().top();
    ASSERT_NE(route, nullptr);
    EXPECT_TRUE(layer().isVisible());
    const QRect frame = route->frame()->geometry();
    EXPECT_EQ(frame.width(), 420);
    EXPECT_NEAR(frame.center().x(), window.rect().center().x(), 1);
    EXPECT_NEAR(frame.center().y(), window.rect().center().y(), 1);
    EXPECT_GE(frame.height(), 200);
    auto *title = route->findChild<QLabel *>(QStringLiteral("AdaptiveDialogTitle"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), QStringLiteral("Appearance"));

    EXPECT_FALSE(completeDialog(page, 1)); // not inside a popup
    EXPECT_TRUE(completeDialog(body, 42));
    EXPECT_FALSE(completeDialog(body, 43)); // already closed
    EXPECT_EQ(awaitTask(std::move(task)), PopupResult(QVariant(42)));
    EXPECT_EQ(layer().top(), nullptr);
    EXPECT_FALSE(layer().isVisible());
}

TEST_F(Dialogs, BarrierDismissesByDefaultAndNotWhenTurnedOff)
{
    auto dismissible = AdaptiveDialog::show(content(), page);
    clickBarrier();
    EXPECT_EQ(awaitTask(std::move(dismissible)), std::nullopt);

    AdaptiveDialogOptions options;
    options.barrierDismissible = false;
    QWidget *body = content();
    auto kept = AdaptiveDialog::show(body, page, options);
    clickBarrier();
    QTest::keyClick(layer().top(), Qt::Key_Escape);
    ASSERT_NE(layer().top(), nullptr);
    EXPECT_TRUE(layer().top()->isActive());
    // A press on the frame itself never dismisses.
    QTest::mouseClick(layer().top()->frame(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_NE(layer().top(), nullptr);
    EXPECT_TRUE(completeDialog(body, QStringLiteral("done")));
    EXPECT_EQ(awaitTask(std::move(kept)), PopupResult(QVariant(QStringLiteral("done"))));
}

TEST_F(Dialogs, CompleteDialogRemovesAPopupBeneathTheTopOne)
{
    QWidget *lower = content();
    QWidget *upper = content();
    std::optional<PopupResult> lowerResult;
    AdaptiveDialog::open(lower, page, {}, [&](PopupResult value) { lowerResult = value; });
    AdaptiveDialog::open(upper, page);
    PopupRoute *top = layer().top();

    EXPECT_TRUE(completeDialog(lower, QStringLiteral("lower")));
    ASSERT_TRUE(lowerResult.has_value());
    EXPECT_EQ(*lowerResult, PopupResult(QVariant(QStringLiteral("lower"))));
    EXPECT_EQ(layer().routes(), QList<PopupRoute *>{top});
    EXPECT_TRUE(top->isActive());
    EXPECT_TRUE(completeDialog(upper));
    EXPECT_TRUE(layer().routes().isEmpty());
}

TEST_F(Dialogs, RouterHooksNameEachPopupAndCloseItById)
{
    PopupLayer *popups = PopupLayer::of(page);
    QList<quint64> closed;
    QStringList opened;
    popups->setRouterHooks({[&](const QString &name, const QString &navigator) {
                                opened.append(name + QLatin1Char('@') + navigator);
                                return quint64(77);
                            },
                            [&](quint64 id) { closed.append(id); }});
    AdaptiveDialogOptions options;
    options.routeName = QStringLiteral("font-settings");
    options.navigatorHint = QStringLiteral("root");
    auto task = AdaptiveDialog::show(content(), page, options);
    EXPECT_EQ(opened, QStringList{QStringLiteral("font-settings@root")});
    EXPECT_EQ(popups->top()->id(), 77u);

    EXPECT_FALSE(popups->closeById(5));
    EXPECT_TRUE(popups->closeById(77));
    EXPECT_FALSE(popups->closeById(77));
    EXPECT_EQ(closed, QList<quint64>{77});
    EXPECT_EQ(awaitTask(std::move(task)), std::nullopt);
}

TEST_F(Dialogs, ForcedSheetTakesItsShareOfTheAvailableHeightAtTheBottom)
{
    struct Case
    {
        std::optional<qreal> heightFactor;
        int height;
    };
    for (const Case &c : {Case{std::nullopt, 490}, Case{0.5, 350}}) {
        AdaptiveDialogOptions options;
        options.showType = AdaptiveDialogShowType::bottomSheet;
        options.heightFactor = c.heightFactor;
        options.coverTabBar = true;
        QSignalSpy covered(PopupLayer::of(page), &PopupLayer::tabBarCoverChanged);
        QWidget *body = content();
        AdaptiveDialog::open(body, page, options);
        const QRect frame = layer().top()->frame()->geometry();
        EXPECT_EQ(frame.height(), c.height);
        EXPECT_EQ(frame.bottom(), window.height() - 1);
        EXPECT_EQ(frame.width(), window.width());
        EXPECT_TRUE(layer().coversTabBar());
        completeDialog(body);
        EXPECT_FALSE(layer().coversTabBar());
        EXPECT_EQ(covered.count(), 2);
    }
}

TEST_F(Dialogs, SheetFittedToItsContentStaysWithinItsShare)
{
    AdaptiveDialogOptions options;
    options.showType = AdaptiveDialogShowType::bottomSheet;
    options.fitContent = true;
    QWidget *small = content(QSize(100, 100));
    AdaptiveDialog::open(small, page, options);
    EXPECT_LT(layer().top()->frame()->height(), 490);
    completeDialog(small);
    QWidget *tall = content(QSize(100, 2000));
    AdaptiveDialog::open(tall, page, options);
    EXPECT_EQ(layer().top()->frame()->height(), 490);
    completeDialog(tall);
}

TEST_F(Dialogs, AlertDialogConfirmsCancelsAndIsDismissedOutside)
{
    int confirmed = 0;
    const auto options = [&](bool dismissible) {
        AppAlertDialogOptions alert;
        alert.title = QStringLiteral("Log Out Device");
        alert.content = QStringLiteral("Are you sure?");
        alert.confirmText = QStringLiteral("Log Out");
        alert.onConfirm = [&] { ++confirmed; };
        alert.barrierDismissible = dismissible;
        return alert;
    };

    auto confirm = AppAlertDialog::show(page, options(true));
    auto *title = find<QLabel>(QStringLiteral("AppAlertDialogTitle"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->font().pixelSize(), 18);
    EXPECT_EQ(title->font().weight(), QFont::DemiBold);
    EXPECT_EQ(find<QAbstractButton>(QStringLiteral("AppAlertDialogCancel"))->text(),
              QStringLiteral("Cancel"));
    click(QStringLiteral("AppAlertDialogConfirm"));
    EXPECT_EQ(awaitTask(std::move(confirm)), std::optional<bool>(true));
    EXPECT_EQ(confirmed, 1);

    auto cancel = AppAlertDialog::show(page, options(true));
    click(QStringLiteral("AppAlertDialogCancel"));
    EXPECT_EQ(awaitTask(std::move(cancel)), std::optional<bool>(false));

    auto outside = AppAlertDialog::show(page, options(true));
    clickBarrier();
    EXPECT_EQ(awaitTask(std::move(outside)), std::nullopt);

    auto kept = AppAlertDialog::show(page, options(false));
    clickBarrier();
    ASSERT_NE(layer().top(), nullptr);
    click(QStringLiteral("AppAlertDialogConfirm"));
    EXPECT_EQ(awaitTask(std::move(kept)), std::optional<bool>(true));
    EXPECT_EQ(confirmed, 2);

    AppAlertDialogOptions noCancel = options(true);
    noCancel.showCancel = false;
    AppAlertDialog::open(page, noCancel);
    EXPECT_EQ(find<QAbstractButton>(QStringLiteral("AppAlertDialogCancel")), nullptr);
}

TEST_F(Dialogs, ActionSheetGivesTheChosenValueOrNone)
{
    const QList<AppActionSheetItem> items = {
        {QStringLiteral("Share"), QStringLiteral("share")},
        {QStringLiteral("Delete"), QStringLiteral("delete"), Icons::close, true}};
    auto chosen =
        AppActionSheet::show(page, items, QStringLiteral("Cancel"), QStringLiteral("Options"));
    EXPECT_LE(layer().top()->frame()->width(), 340);
    const QList<QAbstractButton *> rows =
        layer().top()->findChildren<QAbstractButton *>(QStringLiteral("AppActionSheetItem"));
    ASSERT_EQ(rows.size(), 2);
    QTest::mouseClick(rows[1], Qt::LeftButton);
    EXPECT_EQ(awaitTask(std::move(chosen)), PopupResult(QVariant(QStringLiteral("delete"))));

    auto cancelled = AppActionSheet::show(page, items, QStringLiteral("Cancel"));
    click(QStringLiteral("AppActionSheetCancel"));
    EXPECT_EQ(awaitTask(std::move(cancelled)), std::nullopt);

    auto outside = AppActionSheet::show(page, items, QStringLiteral("Cancel"));
    clickBarrier();
    EXPECT_EQ(awaitTask(std::move(outside)), std::nullopt);
}

TEST(NumberInputValue, EmptyOrUnreadableGiveNothingAndNumbersAreClamped)
{
    struct Case
    {
        const char *text;
        std::optional<qint64> max;
        qint64 min;
        std::optional<qint64> expected;
    };
    const Case cases[] = {
        {"", 120, 1, std::nullopt},
        {"   ", 120, 1, std::nullopt},
        {"12a", 120, 1, std::nullopt},
        {"99999999999999999999", std::nullopt, 0, std::nullopt},
        {"42", 120, 1, 42},
        {" 42 ", 120, 1, 42},
        {"0", 120, 1, 1},
        {"500", 120, 1, 120},
        {"500000", std::nullopt, 12, 500000},
        {"5", std::nullopt, 12, 12},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(numberInputValue(QString::fromLatin1(c.text), c.max, c.min), c.expected)
            << c.text;
    }
}

TEST_F(Dialogs, NumberInputPrefillsConfirmsClampedAndIgnoresAnEmptyField)
{
    auto task = showNumberInputDialog(page, 7, QStringLiteral("Sleep timer"), 120, 1);
    EXPECT_EQ(layer().top()->frame()->width(), 360);
    auto *field = find<QLineEdit>(QStringLiteral("NumberInputField"));
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->text(), QStringLiteral("7"));
    EXPECT_EQ(field->selectedText(), QStringLiteral("7"));

    field->clear();
    click(QStringLiteral("NumberInputConfirm"));
    ASSERT_NE(layer().top(), nullptr); // nothing to confirm
    QTest::keyClicks(field, QStringLiteral("1x5a0"));
    EXPECT_EQ(field->text(), QStringLiteral("150")); // digits only
    click(QStringLiteral("NumberInputConfirm"));
    EXPECT_EQ(awaitTask(std::move(task)), std::optional<qint64>(120));

    auto none =
        showNumberInputDialog(page, std::nullopt, QStringLiteral("Font Size"), std::nullopt, 12);
    EXPECT_TRUE(find<QLineEdit>(QStringLiteral("NumberInputField"))->text().isEmpty());
    click(QStringLiteral("NumberInputCancel"));
    EXPECT_EQ(awaitTask(std::move(none)), std::nullopt);
}

TEST_F(Dialogs, NumberInputStaysOpenWithAnErrorWhenSubmittingFails)
{
    QList<qint64> submitted;
    bool fail = true;
    NumberInputOptions options;
    options.onSubmit = [&](qint64 value) -> QCoro::Task<void> {
        submitted.append(value);
        if (fail)
            throw std::runtime_error("refused");
        co_return;
    };
    auto task = showNumberInputDialog(page, 30, QStringLiteral("Count"), 99, 1, options);
    clickBarrier();
    ASSERT_NE(layer().top(), nullptr); // no dismissal outside while submitting is asked for

    click(QStringLiteral("NumberInputConfirm"));
    ASSERT_NE(layer().top(), nullptr);
    auto *error = find<QLabel>(QStringLiteral("NumberInputError"));
    ASSERT_NE(error, nullptr);
    EXPECT_FALSE(error->isHidden());
    EXPECT_EQ(error->text(), QStringLiteral("Something went wrong"));

    fail = false;
    click(QStringLiteral("NumberInputConfirm"));
    EXPECT_EQ(awaitTask(std::move(task)), std::optional<qint64>(30));
    EXPECT_EQ(submitted, (QList<qint64>{30, 30}));
}

LanguageConfig language(const char *code, const char *english)
{
    LanguageConfig config;
    config.code = QString::fromLatin1(code);
    config.languageEn = QString::fromLatin1(english);
    return config;
}

TEST(LanguagePickerSections, LearningFirstThenTheGroupsThenTheRest)
{
    const QList<LanguageConfig> languages = {
        language("xx", "Unlisted"), language("sw", "Swahili"),
        language("ar", "Arabic"),   language("th", "Thai"),
        language("fr", "French"),   language("zh-Hant-TW", "Chinese (Taiwan)"),
        language("ja", "Japanese"), language("en", "English"),
        language("pl", "Polish")};
    const auto nameOf = [](const LanguageConfig &config) { return config.languageEn; };
    const auto codes = [](const LanguagePickerSection &section) {
        QStringList list;
        for (const LanguageConfig &config : section.languages)
            list.append(config.code);
        return std::make_pair(section.group, list.join(QLatin1Char(' ')));
    };

    const QList<LanguagePickerSection> sections =
        languagePickerSections(languages, {QStringLiteral("ja"), QStringLiteral("xx")}, {}, nameOf);
    QList<std::pair<LanguagePickerGroup, QString>> actual;
    for (const LanguagePickerSection &section : sections)
        actual.append(codes(section));
    const QList<std::pair<LanguagePickerGroup, QString>> expected = {
        {LanguagePickerGroup::learning, QStringLiteral("ja xx")},
        {LanguagePickerGroup::common, QStringLiteral("en zh-Hant-TW fr")},
        {LanguagePickerGroup::asian, QStringLiteral("th")},
        {LanguagePickerGroup::european, QStringLiteral("pl")},
        {LanguagePickerGroup::middleEastern, QStringLiteral("ar")},
        {LanguagePickerGroup::african, QStringLiteral("sw")}};
    EXPECT_EQ(actual, expected);

    const QList<LanguagePickerSection> search =
        languagePickerSections(languages, {}, QStringLiteral(" CHINESE "), nameOf);
    ASSERT_EQ(search.size(), 1);
    EXPECT_EQ(codes(search[0]).second, QStringLiteral("zh-Hant-TW"));
    EXPECT_EQ(codes(search[0]).first, LanguagePickerGroup::searchResults);
    EXPECT_TRUE(languagePickerSections(languages, {}, QStringLiteral("klingon"), nameOf).isEmpty());
}

TEST_F(Dialogs, LanguagePickerSearchesMarksTheSelectedCodeAndGivesTheChosenOne)
{
    const QList<LanguageConfig> languages = {language("en", "English"), language("ja", "Japanese"),
                                             language("fr", "French")};
    LanguagePickerOptions options;
    options.selected = QStringLiteral("fr");
    auto task = LanguagePickerDialog::show(page, languages, {QStringLiteral("ja")}, options);
    EXPECT_EQ(find<QLabel>(QStringLiteral("AdaptiveDialogTitle"))->text(),
              QStringLiteral("Choose Language"));
    auto *list = find<QListWidget>(QStringLiteral("LanguagePickerList"));
    ASSERT_NE(list, nullptr);
    // Two section titles (learning, common) and three languages.
    EXPECT_EQ(list->count(), 5);
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("Learning Language"));

    QTest::keyClicks(find<QLineEdit>(QStringLiteral("LanguagePickerSearch")),
                     QStringLiteral("jap"));
    ASSERT_EQ(list->count(), 1);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(list->item(0)).center());
    EXPECT_EQ(awaitTask(std::move(task)), std::optional<QString>(QStringLiteral("ja")));
}

TEST(GuiHelpers, ClipboardTextAndPngBytes)
{
    QGuiApplication::clipboard()->setText(QStringLiteral("https://example.com/a"));
    EXPECT_EQ(readClipboardTextIfAvailable(true), QStringLiteral("https://example.com/a"));
    QGuiApplication::clipboard()->clear();
    EXPECT_EQ(readClipboardTextIfAvailable(), std::nullopt);

    EXPECT_EQ(encodePngAndDispose(QImage()), std::nullopt);
    QImage image(4, 3, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    image.setPixel(1, 1, qRgba(10, 20, 30, 255));
    const std::optional<QByteArray> png = encodePngAndDispose(image);
    ASSERT_TRUE(png.has_value());
    EXPECT_TRUE(png->startsWith("\x89PNG"));
    EXPECT_EQ(QImage::fromData(*png, "PNG").convertToFormat(QImage::Format_ARGB32), image);
}

} // namespace
} // namespace velmo
