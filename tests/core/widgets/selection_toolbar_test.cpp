// The selectable text area over an offscreen window on the fake clock: a mouse drag across
// several text parts selects them as one text, the menu follows a finished selection after
// 40 ms, automatic look-up 200 ms after the selection stops changing, copying (and its failure),
// the handle descendants reach, and touch swipes.

#include "core/widgets/selection/selectable_text.h"
#include "core/widgets/selection/selection_toolbar_area.h"
#include "core/widgets/toast/toast_host.h"

#include "support/fake_clock.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointingDevice>
#include <QTest>

#include <chrono>

namespace velmo {
namespace {

using namespace std::chrono_literals;

QCoro::Task<void> record(QStringList *lookups, QString text)
{
    lookups->append(text);
    co_return;
}

class SelectionToolbar : public ::testing::Test
{
protected:
    void SetUp() override { window.resize(600, 400); }

    // A sentence laid out as word parts with the spaces as parts of their own, as the sentence
    // cards draw it: "Hello", " ", "brave", " ", "world".
    void build(SelectionToolbarOptions options, bool withLookup = true)
    {
        if (withLookup && !options.lookup)
            options.lookup = [this](QString text) { return record(&lookups, std::move(text)); };
        options.onSelectionActiveChanged = [this](bool active) { activity.append(active); };
        auto *row = new QWidget;
        auto *layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        for (const QString &word :
             {QStringLiteral("Hello"), QStringLiteral(" "), QStringLiteral("brave"),
              QStringLiteral(" "), QStringLiteral("world")}) {
            auto *part = new SelectableText(word);
            part->setWordWrap(false);
            layout->addWidget(part);
            parts.append(part);
        }
        layout->addStretch();
        area = new SelectionToolbarArea(clock, std::move(options), row, &window);
        area->setGeometry(20, 150, 560, 60);
        window.show();
    }

    QPoint middleLeft(QWidget *part) { return QPoint(0, part->height() / 2); }
    QPoint middleRight(QWidget *part) { return QPoint(part->width() - 1, part->height() / 2); }

    // Drags from the start of `from` to the end of `to`.
    void drag(QWidget *from, QWidget *to)
    {
        QTest::mousePress(from, Qt::LeftButton, {}, middleLeft(from));
        QTest::mouseMove(from, QPoint(from->width() / 2, from->height() / 2));
        QTest::mouseMove(to, middleRight(to));
        QTest::mouseRelease(to, Qt::LeftButton, {}, middleRight(to));
    }

    QList<QAbstractButton *> menuItems()
    {
        return area->menu() ? area->menu()->findChildren<QAbstractButton *>()
                            : QList<QAbstractButton *>();
    }

    testing::FakeClock clock;
    QWidget window;
    SelectionToolbarArea *area = nullptr;
    QList<SelectableText *> parts;
    QStringList lookups;
    QList<bool> activity;
};

TEST_F(SelectionToolbar, DragAcrossTwoWordPartsSelectsBothAndTheMenuCopiesThem)
{
    build({});
    drag(parts[0], parts[2]);
    EXPECT_EQ(area->selectedText(), QStringLiteral("Hello brave"));
    EXPECT_EQ(parts[4]->selectedText(), QString());
    EXPECT_EQ(activity, QList<bool>{true});

    clock.advance(39ms);
    EXPECT_EQ(area->menu(), nullptr);
    clock.advance(1ms);
    ASSERT_NE(area->menu(), nullptr);
    const QList<QAbstractButton *> items = menuItems();
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0]->text(), QStringLiteral("Copy"));
    EXPECT_EQ(items[1]->text(), QStringLiteral("Look up"));

    QGuiApplication::clipboard()->clear();
    QTest::mouseClick(items[0], Qt::LeftButton);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Hello brave"));
    EXPECT_EQ(area->menu(), nullptr);
}

TEST_F(SelectionToolbar, TextsInsideIgnoreSelectionAreNeitherSelectedNorCopied)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *ignored = new SelectableText(QStringLiteral("brave"));
    for (QWidget *part : {static_cast<QWidget *>(new SelectableText(QStringLiteral("Hello "))),
                          static_cast<QWidget *>(new IgnoreSelection(ignored)),
                          static_cast<QWidget *>(new SelectableText(QStringLiteral(" world")))})
        layout->addWidget(part);
    layout->addStretch();
    area = new SelectionToolbarArea(clock, {}, row, &window);
    area->setGeometry(20, 150, 560, 60);
    window.show();

    area->selectAll();
    EXPECT_EQ(area->selectedText(), QStringLiteral("Hello  world"));
    EXPECT_EQ(ignored->selectedText(), QString());
    QTest::mousePress(ignored, Qt::LeftButton, {}, middleLeft(ignored));
    QTest::mouseMove(ignored, middleRight(ignored));
    QTest::mouseRelease(ignored, Qt::LeftButton, {}, middleRight(ignored));
    EXPECT_EQ(ignored->selectedText(), QString());
}

TEST_F(SelectionToolbar, LookUpClearsTheSelectionFirstAndGetsTheTrimmedText)
{
    build({});
    // From inside the first word's text to the space after "brave": "llo brave ".
    QTest::mousePress(parts[0], Qt::LeftButton, {}, QPoint(parts[0]->width() / 3, 5));
    QTest::mouseMove(parts[3], middleRight(parts[3]));
    QTest::mouseRelease(parts[3], Qt::LeftButton, {}, middleRight(parts[3]));
    const QString selected = area->selectedText();
    EXPECT_TRUE(selected.endsWith(QStringLiteral("lo brave "))) << selected.toStdString();
    clock.advance(40ms);
    ASSERT_EQ(menuItems().size(), 2);
    QTest::mouseClick(menuItems()[1], Qt::LeftButton);
    EXPECT_EQ(lookups, QStringList{selected.trimmed()});
    EXPECT_TRUE(area->selectedText().isEmpty());
    EXPECT_EQ(activity, (QList<bool>{true, false}));
}

TEST_F(SelectionToolbar, WithoutALookupTheMenuOnlyCopies)
{
    build({}, false);
    area->selectAll();
    EXPECT_EQ(area->selectedText(), QStringLiteral("Hello brave world"));
    clock.advance(40ms);
    ASSERT_EQ(menuItems().size(), 1);
    EXPECT_EQ(menuItems()[0]->text(), QStringLiteral("Copy"));
    area->clearSelection();
    EXPECT_EQ(area->menu(), nullptr);
}

TEST_F(SelectionToolbar, AutomaticLookupWaitsUntilTheSelectionStopsChanging)
{
    SelectionToolbarOptions options;
    options.autoLookup = true;
    build(options);
    QTest::mousePress(parts[0], Qt::LeftButton, {}, middleLeft(parts[0]));
    QTest::mouseMove(parts[0], middleRight(parts[0]));
    clock.advance(150ms);
    QTest::mouseMove(parts[2], middleRight(parts[2])); // a change restarts the wait
    clock.advance(250ms);                              // still dragging: nothing yet
    EXPECT_TRUE(lookups.isEmpty());
    QTest::mouseRelease(parts[2], Qt::LeftButton, {}, middleRight(parts[2]));
    clock.advance(199ms);
    EXPECT_TRUE(lookups.isEmpty());
    clock.advance(1ms);
    EXPECT_EQ(lookups, QStringList{QStringLiteral("Hello brave")});
    EXPECT_TRUE(area->selectedText().isEmpty());
    EXPECT_EQ(area->menu(), nullptr);
}

TEST_F(SelectionToolbar, FailedCopyIsLoggedAndShownInTheMenuOrAsAToast)
{
    SelectionToolbarOptions options;
    options.writeClipboard = [](const QString &) { return false; };
    build(options);
    testing::LogCapture log;
    area->selectAll();
    clock.advance(40ms);
    QTest::mouseClick(menuItems()[0], Qt::LeftButton);
    EXPECT_TRUE(log.contains(QStringLiteral("Selection copy failed")));
    ASSERT_NE(area->menu(), nullptr);
    auto *message = area->menu()->findChild<QLabel *>(QStringLiteral("SelectionMenuMessage"));
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->text(), QStringLiteral("Copy failed. Please try again."));

    ToastHost *toasts = ToastHost::install(window, clock);
    area->selectAll();
    EXPECT_FALSE(area->copySelection());
    EXPECT_EQ(toasts->notifications().size(), 1);
}

TEST_F(SelectionToolbar, TheHandleClearsTheSelectionOfTheEnclosingArea)
{
    SelectionToolbarOptions options;
    options.menuBuilder = [](QWidget *, const SelectionMenuController &controller) {
        return QList<SelectionMenuItem>{{QStringLiteral("Dismiss"),
                                         [](SelectionMenuController c) -> QCoro::Task<void> {
                                             c.dismiss();
                                             co_return;
                                         },
                                         false}};
    };
    build(options);
    EXPECT_FALSE(SelectionToolbarHandleScope::maybeOf(&window).has_value());
    const std::optional<SelectionToolbarHandle> handle =
        SelectionToolbarHandleScope::maybeOf(parts[2]);
    ASSERT_TRUE(handle.has_value());
    EXPECT_EQ(handle->area(), area);

    area->selectAll();
    clock.advance(40ms);
    ASSERT_NE(area->menu(), nullptr);
    handle->clearSelection();
    EXPECT_TRUE(area->selectedText().isEmpty());
    EXPECT_EQ(area->menu(), nullptr);
    EXPECT_EQ(activity, (QList<bool>{true, false}));

    // A built menu: its one entry dismisses the selection it was built for.
    area->selectAll();
    clock.advance(40ms);
    ASSERT_EQ(menuItems().size(), 1);
    QTest::mouseClick(menuItems()[0], Qt::LeftButton);
    EXPECT_TRUE(area->selectedText().isEmpty());
}

TEST_F(SelectionToolbar, TouchDragsLongerThanFortyAreSwipesAndSelectNothing)
{
    QList<qreal> swipes;
    SelectionToolbarOptions options;
    options.onHorizontalSwipe = [&](qreal distance) { swipes.append(distance); };
    build(options);
    QPointingDevice touch(QStringLiteral("touch"), 7, QInputDevice::DeviceType::TouchScreen,
                          QPointingDevice::PointerType::Finger, QInputDevice::Capability::Position,
                          1, 0);
    const auto gesture = [&](qreal from, qreal to) {
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(from, 20), QPointF(from, 20),
                          area->mapToGlobal(QPointF(from, 20)), Qt::LeftButton, Qt::LeftButton, {},
                          &touch);
        QApplication::sendEvent(area, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(to, 20), QPointF(to, 20),
                            area->mapToGlobal(QPointF(to, 20)), Qt::LeftButton, Qt::NoButton, {},
                            &touch);
        QApplication::sendEvent(area, &release);
    };
    gesture(200, 140);
    gesture(100, 130);
    EXPECT_EQ(swipes, QList<qreal>{-60});
    EXPECT_TRUE(area->selectedText().isEmpty());
}

} // namespace
} // namespace velmo
