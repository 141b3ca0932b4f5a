// The kit's screen parts, driven as a person would: clicks, drags, visibility changes on the
// fake clock, and the texts and chips they show.

#include "core/widgets/button.h"
#include "core/widgets/parts/app_country_flag.h"
#include "core/widgets/parts/app_dropdown_menu.h"
#include "core/widgets/parts/app_image.h"
#include "core/widgets/parts/chips.h"
#include "core/widgets/parts/ga_selection.h"
#include "core/widgets/parts/item_widget.h"
#include "core/widgets/parts/kit_row_delegate.h"
#include "core/widgets/parts/refresh_on_visible.h"
#include "core/widgets/parts/study_parts.h"
#include "core/widgets/parts/swipe_action.h"
#include "core/widgets/parts/text_parts.h"

#include "core/widgets/theme/theme.h"

#include "support/fake_clock.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

#include <stdexcept>

namespace velmo {
namespace {

using namespace std::chrono_literals;

QStringList labelsOf(const ChipWrap &wrap)
{
    QStringList labels;
    for (const Chip *chip : wrap.chips())
        labels.append(chip->text() + (chip->isSelected() ? QStringLiteral("*") : QString()));
    return labels;
}

void click(QWidget *widget)
{
    widget->resize(widget->sizeHint().expandedTo(QSize(10, 10)));
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

TEST(OptionChips, AValueOutsideTheOptionsGetsAnExtraSelectedChipThatRunsTheCustomAction)
{
    QList<int> chosen;
    int customs = 0;
    OptionChips<int> chips({.options = {5, 10, 20},
                            .value = 15,
                            .labelOf = [](const int &v) { return QStringLiteral("%1 s").arg(v); },
                            .onSelected = [&](const int &v) { chosen.append(v); },
                            .valueText = [](const int &v) { return QString::number(v); },
                            .customLabel = QStringLiteral("Custom"),
                            .onCustom = [&] { ++customs; },
                            .keyOf = [](const int &v) { return QStringLiteral("opt-%1").arg(v); },
                            .customKey = QStringLiteral("custom")});
    EXPECT_EQ(labelsOf(chips),
              (QStringList{QStringLiteral("5 s"), QStringLiteral("10 s"), QStringLiteral("20 s"),
                           QStringLiteral("15*"), QStringLiteral("Custom")}));
    click(chips.chips().at(3));
    click(chips.chips().at(4));
    EXPECT_EQ(customs, 2);
    click(chips.chip(QStringLiteral("opt-10")));
    EXPECT_EQ(chosen, QList<int>{10});
}

TEST(OptionChips, AListedValueIsSelectedInPlaceAndDisabledChipsDoNotReact)
{
    int calls = 0;
    OptionChipsConfig<int> config{.options = {1, 2},
                                  .value = 2,
                                  .labelOf = [](const int &v) { return QString::number(v); },
                                  .onSelected = [&](const int &) { ++calls; },
                                  .onCustom = [&] { ++calls; }};
    // Without a custom label there is no custom chip, and no extra chip for a listed value.
    EXPECT_EQ(labelsOf(OptionChips<int>(config)),
              (QStringList{QStringLiteral("1"), QStringLiteral("2*")}));

    config.enabled = false;
    config.value = 7;
    config.customLabel = QStringLiteral("Other");
    OptionChips<int> disabled(config);
    ASSERT_EQ(disabled.chips().size(), 4);
    for (Chip *chip : disabled.chips()) {
        EXPECT_FALSE(chip->isEnabled());
        click(chip);
    }
    EXPECT_EQ(calls, 0);
}

TEST(MultiOptionChips, ATapTogglesTheOption)
{
    QSet<QString> selected{QStringLiteral("b")};
    MultiOptionChips<QString> chips(
        {.options = {QStringLiteral("a"), QStringLiteral("b")},
         .isSelected = [&](const QString &v) { return selected.contains(v); },
         .labelOf = [](const QString &v) { return v; },
         .onToggle =
             [&](const QString &v) {
                 if (!selected.remove(v))
                     selected.insert(v);
             }});
    EXPECT_EQ(labelsOf(chips), (QStringList{QStringLiteral("a"), QStringLiteral("b*")}));
    click(chips.chips().at(0));
    EXPECT_EQ(selected, (QSet<QString>{QStringLiteral("a"), QStringLiteral("b")}));
}

TEST(SegmentedControl, ATapOnAnotherSegmentReportsTheNewSelection)
{
    QList<QSet<int>> reports;
    SegmentedControl<int> control({{1, QStringLiteral("One")}, {2, QStringLiteral("Two")}}, {1},
                                  [&](const QSet<int> &set) { reports.append(set); });
    control.resize(200, 36);
    QTest::mouseClick(&control, Qt::LeftButton, {}, control.segmentRect(0).center());
    EXPECT_TRUE(reports.isEmpty());
    QTest::mouseClick(&control, Qt::LeftButton, {}, control.segmentRect(1).center());
    EXPECT_EQ(reports, QList<QSet<int>>{QSet<int>{2}});
}

// A parent that records the presses reaching it.
class RecordingParent : public QWidget
{
public:
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent *) override { ++presses; }
};

TEST(GaSelectionGestureDetector, WithoutATapActionTheTapGoesToTheWidgetBeneath)
{
    RecordingParent parent;
    parent.resize(100, 100);
    auto *detector = new GaSelectionGestureDetector(new QLabel(QStringLiteral("child")), &parent);
    detector->setGeometry(0, 0, 100, 100);
    QTest::mouseClick(detector, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(parent.presses, 1);

    int taps = 0;
    detector->setOnTap([&] { ++taps; });
    QTest::mouseClick(detector, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(parent.presses, 1);

    // A right click is taken only with a secondary-tap action.
    QTest::mouseClick(detector, Qt::RightButton, {}, QPoint(10, 10));
    EXPECT_EQ(parent.presses, 2);
    int secondary = 0;
    detector->setOnSecondaryTap([&] { ++secondary; });
    QTest::mouseClick(detector, Qt::RightButton, {}, QPoint(10, 10));
    EXPECT_EQ(secondary, 1);
    EXPECT_EQ(parent.presses, 2);
}

TEST(ItemWidget, ASwitchRowWithoutAnActionIsDisabledAndARowTapToggles)
{
    std::unique_ptr<ItemWidget> fixed(ItemWidget::switch_({}, QStringLiteral("Sound"), true));
    ASSERT_NE(fixed->switchControl(), nullptr);
    EXPECT_FALSE(fixed->switchControl()->isEnabled());
    click(fixed.get());
    EXPECT_TRUE(fixed->switchControl()->value());

    QList<bool> reported;
    std::unique_ptr<ItemWidget> row(ItemWidget::switch_([&](bool value) { reported.append(value); },
                                                        QStringLiteral("Sound"), true));
    row->resize(300, 48);
    QTest::mouseClick(row.get(), Qt::LeftButton, {}, QPoint(20, 24));
    click(row->switchControl());
    EXPECT_EQ(reported, (QList<bool>{false, false}));
}

TEST(ItemWidget, TheCheckFormShowsItsMarkOnlyWhileSelected)
{
    for (const bool selected : {true, false}) {
        std::unique_ptr<ItemWidget> row(ItemWidget::check(selected, {}, QStringLiteral("A")));
        row->show();
        EXPECT_EQ(row->findChild<AppIcon *>(QStringLiteral("itemCheck"))->isVisible(), selected);
    }
}

// A page of 100 x 100 with the part placed inside or partly outside it.
struct VisibilityFixture
{
    testing::FakeClock clock;
    QWidget page;
    int calls = 0;
    RefreshOnVisible *part = nullptr;

    explicit VisibilityFixture(RefreshOnVisibleOptions options)
    {
        page.resize(100, 100);
        part = new RefreshOnVisible(
            new QLabel(QStringLiteral("row")), [this] { ++calls; }, clock, options, &page);
        part->setGeometry(0, 200, 100, 40);
        page.show();
    }
    // Moves the part so that `visible` pixels of its 40 rows are in the page.
    void showRows(int visible) { part->move(0, 100 - visible); }
};

TEST(RefreshOnVisible, CallsOnceTheFractionStaysVisibleForTheDelay)
{
    VisibilityFixture f({.visibleFraction = 0.95, .delay = 300ms, .minInterval = 1s});
    f.showRows(30); // 75 %
    f.clock.advance(1000ms);
    EXPECT_EQ(f.calls, 0);
    f.showRows(40);
    EXPECT_TRUE(f.part->hasPendingCall());
    f.clock.advance(299ms);
    EXPECT_EQ(f.calls, 0);
    f.clock.advance(1ms);
    EXPECT_EQ(f.calls, 1);
}

TEST(RefreshOnVisible, DroppingBelowOrHidingCancelsThePendingCall)
{
    VisibilityFixture f({.visibleFraction = 0.95, .delay = 300ms, .minInterval = 1s});
    f.showRows(40);
    f.clock.advance(200ms);
    f.showRows(20);
    EXPECT_FALSE(f.part->hasPendingCall());
    f.clock.advance(1000ms);
    EXPECT_EQ(f.calls, 0);

    f.showRows(40);
    f.clock.advance(100ms);
    f.page.hide();
    f.clock.advance(1000ms);
    EXPECT_EQ(f.calls, 0);
}

TEST(RefreshOnVisible, SkipsTheFirstAppearanceAndCallsNotAgainWithinTheInterval)
{
    VisibilityFixture f(
        {.visibleFraction = 0.95, .delay = 300ms, .minInterval = 1s, .skipFirst = true});
    f.showRows(40);
    f.clock.advance(500ms);
    EXPECT_EQ(f.calls, 0);
    f.showRows(0);
    f.showRows(40);
    f.clock.advance(300ms);
    EXPECT_EQ(f.calls, 1);
    // Back within a second of the last call: nothing.
    f.showRows(0);
    f.showRows(40);
    f.clock.advance(300ms);
    EXPECT_EQ(f.calls, 1);
    f.showRows(0);
    f.clock.advance(500ms);
    f.showRows(40);
    f.clock.advance(300ms);
    EXPECT_EQ(f.calls, 2);
}

TEST(RefreshOnVisible, IsKeyedByItsKeyOrByItsOwnName)
{
    testing::FakeClock clock;
    RefreshOnVisible keyed(nullptr, {}, clock, {.key = QStringLiteral("discover")});
    RefreshOnVisible unkeyed(nullptr, {}, clock);
    EXPECT_EQ(keyed.objectName(), QStringLiteral("discover"));
    EXPECT_TRUE(unkeyed.objectName().startsWith(QStringLiteral("refresh_on_visible_")));
}

TEST(QueryHighlightedText, ShowsTheMatchesOfTheQueryAndItsAlternates)
{
    QueryHighlightedText text;
    text.setText(QStringLiteral("Art and the artist's start. ART!"));
    text.setQuery(QStringLiteral("art"), {QStringLiteral("the")});
    QStringList matches;
    QString whole;
    for (const TextSegment &segment : text.segments()) {
        whole += segment.text;
        if (segment.isMatch)
            matches.append(segment.text);
    }
    EXPECT_EQ(whole, QStringLiteral("Art and the artist's start. ART!"));
    EXPECT_EQ(matches,
              (QStringList{QStringLiteral("Art"), QStringLiteral("the"), QStringLiteral("ART")}));
    text.resize(40, text.heightForWidth(40));
    EXPECT_FALSE(text.grab().isNull());
}

TEST(TagWidget, AnEmptyTextShowsNothing)
{
    TagWidget tag;
    EXPECT_EQ(tag.sizeHint(), QSize(0, 0));
    tag.setText(QStringLiteral("New"));
    EXPECT_GT(tag.sizeHint().width(), 0);
}

TEST(StudyTimeBreakdown, ShowsTheTotalAndEachTagInMinutesRoundedUp)
{
    const StudyTimeBreakdown breakdown(61, {{QStringLiteral("Listening"), 59},
                                            {QStringLiteral("Reading"), 0},
                                            {QStringLiteral("Speaking"), 121}});
    EXPECT_EQ(breakdown.texts(),
              (QStringList{QStringLiteral("Total study time 2 minutes"),
                           QStringLiteral("Listening 1 Min"), QStringLiteral("Speaking 3 Min")}));
    const StudyTimeBreakdown empty(0, {{QStringLiteral("Listening"), 30}});
    EXPECT_TRUE(empty.texts().isEmpty());
    EXPECT_TRUE(empty.isHidden());
}

TEST(LastStudiedMarker, ShowsTheTagOverTheChildOnlyWhenMarkedOrWithABadge)
{
    LastStudiedMarker plain(new QLabel(QStringLiteral("row")), false);
    EXPECT_FALSE(plain.showsMarker());
    LastStudiedMarker marked(new QLabel(QStringLiteral("row")), true, 75);
    ASSERT_TRUE(marked.showsMarker());
    EXPECT_EQ(marked.tag()->text(), QStringLiteral("Last studied here"));
}

TEST(AppDropdownMenu, DisabledEntriesReportNothingAndRunTheirOwnAction)
{
    QList<int> selected;
    int disabledTaps = 0;
    auto *trigger = new QLabel(QStringLiteral("Sort"));
    AppDropdownMenu<int> menu(
        {{.value = 1, .label = QStringLiteral("Newest")},
         {.value = 2,
          .label = QStringLiteral("Longest"),
          .disabledHint = QStringLiteral("Members only"),
          .enabled = false,
          .onTapWhileDisabled = [&] { ++disabledTaps; }}},
        [&](const int &value) { selected.append(value); }, 1, trigger);
    menu.show();
    menu.open();
    ASSERT_NE(menu.popup(), nullptr);
    EXPECT_TRUE(menu.popup()
                    ->row(0)
                    ->findChild<AppIcon *>(QStringLiteral("dropdownSelected"))
                    ->isVisibleTo(menu.popup()));
    QTest::mouseClick(menu.popup()->row(1), Qt::LeftButton);
    EXPECT_EQ(disabledTaps, 1);
    EXPECT_TRUE(selected.isEmpty());
    QTest::mouseClick(menu.popup()->row(0), Qt::LeftButton);
    EXPECT_EQ(selected, QList<int>{1});
}

TEST(AppDropdownMenu, WithNoEnabledEntryTheTriggerGetsNoOpenAction)
{
    bool builtWithOpen = true;
    AppDropdownMenu<int> menu({{.value = 1, .label = QStringLiteral("Only"), .enabled = false}}, {},
                              std::nullopt, new QLabel(QStringLiteral("Sort")),
                              [&](std::function<void()> open, QWidget *part) {
                                  builtWithOpen = bool(open);
                                  return part;
                              });
    EXPECT_FALSE(builtWithOpen);
    menu.open();
    EXPECT_EQ(menu.popup(), nullptr);
}

TEST(AppCountryFlag, LanguageCodesMapToTheirCountries)
{
    struct Row
    {
        const char *code;
        bool asLanguage;
        const char *country;
    };
    for (const Row &row :
         {Row{"zh", true, "cn"}, Row{"yue-Hant", true, "cn"}, Row{"zh-Hant-TW", true, "tw"},
          Row{"zh_Hant_HK", true, "hk"}, Row{"en", true, "us"}, Row{"ja", true, "jp"},
          Row{"JP", false, "jp"}, Row{"xx-unknown", true, ""}}) {
        SCOPED_TRACE(row.code);
        EXPECT_EQ(flagCountryCode(QLatin1StringView(row.code), row.asLanguage),
                  QLatin1StringView(row.country));
    }
    EXPECT_EQ(flagResourcePath(QStringLiteral("cn")), QStringLiteral(":/velmo/flags/cn.svg"));
    EXPECT_EQ(flagResourcePath(QString()), QStringLiteral(":/velmo/flags/xx.svg"));
}

TEST(SwipeActionRow, ARightClickShowsTheActionsAndATapClosesThemBeforeTheAction)
{
    bool openWhenRun = true;
    SwipeActionRow *seen = nullptr;
    SwipeActionRow row(new QLabel(QStringLiteral("row")), {{.label = QStringLiteral("Delete"),
                                                            .action =
                                                                [&](SwipeActionRow *at) {
                                                                    seen = at;
                                                                    openWhenRun = at->isOpen();
                                                                },
                                                            .destructive = true,
                                                            .key = QStringLiteral("delete")}});
    row.resize(300, 48);
    QTest::mouseClick(&row, Qt::RightButton, {}, QPoint(20, 20));
    EXPECT_TRUE(row.isOpen());
    QWidget *button = row.actionButton(QStringLiteral("delete"));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->toolTip(), QStringLiteral("Delete"));
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    EXPECT_EQ(seen, &row);
    EXPECT_FALSE(openWhenRun);
}

TEST(ContentSourceHeader, ALongDescriptionCollapsesToThreeLinesAndExpands)
{
    ContentSourceHeader header({.title = QStringLiteral("Title"),
                                .description = QStringLiteral("  word ").repeated(200),
                                .expandLabel = QStringLiteral("More"),
                                .collapseLabel = QStringLiteral("Less")});
    header.resize(300, 400);
    ASSERT_NE(header.toggleButton(), nullptr);
    EXPECT_TRUE(header.descriptionOverflows());
    EXPECT_EQ(header.toggleButton()->text(), QStringLiteral("\u2026 More"));
    const int collapsed = header.descriptionText()->heightForWidth(300);
    header.toggleButton()->click();
    EXPECT_TRUE(header.isExpanded());
    EXPECT_EQ(header.toggleButton()->text(), QStringLiteral("Less"));
    EXPECT_GT(header.descriptionText()->heightForWidth(300), collapsed);
    // Without a cover address there is no cover; a blank description shows none.
    EXPECT_EQ(header.cover(), nullptr);
    ContentSourceHeader blank(
        {.title = QStringLiteral("Title"), .description = QStringLiteral(" ")});
    EXPECT_EQ(blank.descriptionText(), nullptr);
}

// An image source over files made by the test; it records the addresses asked for.
class FileImageSource : public ImageSource
{
public:
    explicit FileImageSource(QString path)
        : m_path(std::move(path))
    {}
    QStringList asked;
    QCoro::Task<QString> imageFile(QString url) override
    {
        asked.append(url);
        if (m_path.isEmpty())
            throw std::runtime_error("not found");
        co_return m_path;
    }

private:
    QString m_path;
};

TEST(AppImage, TheProxyRuleChoosesTheCacheAndTheDecodeSizeBoundsTheImage)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("cover.png"));
    QImage picture(400, 200, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(path));
    FileImageSource plain(path);
    FileImageSource proxied(path);
    const AppImageSources sources{&plain, &proxied, [](const QString &address) {
                                      return address.contains(QStringLiteral("other.example"));
                                  }};

    AppImage image(sources, {.resolve = false, .proxy = true, .decodeSize = QSize(100, 100)});
    image.setAddress(QStringLiteral("https://other.example/a.png"));
    ASSERT_TRUE(testing::waitUntil([&] { return image.hasImage(); }));
    EXPECT_EQ(proxied.asked, QStringList{QStringLiteral("https://other.example/a.png")});
    EXPECT_EQ(image.image().size(), QSize(100, 50));

    // With the proxy off the default cache serves it whatever the rule says.
    AppImage direct(sources, {.resolve = false, .proxy = false});
    direct.setAddress(QStringLiteral("https://other.example/b.png"));
    ASSERT_TRUE(testing::waitUntil([&] { return direct.hasImage(); }));
    EXPECT_EQ(plain.asked, QStringList{QStringLiteral("https://other.example/b.png")});
}

TEST(AppImage, AFailedFetchShowsTheErrorPart)
{
    FileImageSource missing{QString()};
    QString shownError;
    AppImage image({&missing}, {.resolve = false, .error = [&](const QString &error) {
                                    shownError = error;
                                    return new QLabel(QStringLiteral("!"));
                                }});
    image.setAddress(QStringLiteral("https://cdn.example/x.png"));
    ASSERT_TRUE(testing::waitUntil([&] { return image.hasError(); }));
    EXPECT_EQ(shownError, QStringLiteral("not found"));
    EXPECT_NE(image.findChild<QLabel *>(), nullptr);
}

// The row painter keeps prepared texts and icons: a kept painter paints what a fresh one paints
// after the theme, the base font or the width changed.
TEST(KitRowPainter, KeptPainterPaintsLikeAFreshOneAfterThemeFontAndWidthChanges)
{
    const KitRow row{Icons::folder, QStringLiteral("A rather long episode title that is elided"),
                     QStringLiteral("Listened 12 minutes, 3 days ago"), QStringLiteral("New")};
    const auto paint = [&row](KitRowPainter &painter, const Theme &theme, const QFont &font,
                              int width) {
        QImage image(width, KitRowMetrics::kHeight, QImage::Format_ARGB32_Premultiplied);
        image.fill(theme.pageBackground());
        QPainter target(&image);
        painter.paint(target, image.rect(), row, theme, font);
        return image;
    };
    // The row sets its own sizes: another base font shows in its other properties.
    QFont italic;
    italic.setItalic(true);
    struct Step
    {
        Theme theme;
        QFont font;
        int width;
    };
    const Step steps[] = {{Theme::light(), QFont(), 320},
                          {Theme::dark(), QFont(), 320},
                          {Theme::dark(), italic, 320},
                          {Theme::dark(), italic, 200},
                          {Theme::light(), QFont(), 320}};
    KitRowPainter kept;
    QImage previous;
    for (const Step &step : steps) {
        KitRowPainter fresh;
        const QImage expected = paint(fresh, step.theme, step.font, step.width);
        EXPECT_EQ(paint(kept, step.theme, step.font, step.width), expected);
        EXPECT_NE(expected, previous);
        previous = expected;
    }
}

} // namespace
} // namespace velmo
