// Toasts over a window on the fake clock: notification toasts in the stack at the top, and the
// loading and text toasts in the one loader overlay slot.

#include "core/widgets/toast/toast_host.h"
#include "core/widgets/toast/toasts.h"

#include "support/fake_clock.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

#include <QEnterEvent>
#include <QImage>
#include <QPointer>
#include <QTest>

#include <chrono>

namespace velmo {
namespace {

using namespace std::chrono_literals;
using testing::waitUntil;

bool isOpen(const QPointer<NotificationToast> &toast)
{
    return toast && !toast->isClosed();
}

void hover(QWidget &widget)
{
    const QPointF inside(5, 5);
    QEnterEvent enter(inside, inside, widget.mapToGlobal(inside));
    QCoreApplication::sendEvent(&widget, &enter);
}

void leave(QWidget &widget)
{
    QEvent event(QEvent::Leave);
    QCoreApplication::sendEvent(&widget, &event);
}

bool containsColour(const QImage &image, QRgb colour)
{
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) == colour)
                return true;
        }
    }
    return false;
}

class Toasts : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window.resize(800, 600);
        page = new QWidget(&window);
        page->setGeometry(window.rect());
        host = ToastHost::install(window, clock);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    QWidget *overlayContent() const { return host->loaderOverlay().content(); }
    bool overlayShowing() const { return host->loaderOverlay().isVisible(); }

    testing::FakeClock clock;
    QWidget window;
    QWidget *page = nullptr;
    ToastHost *host = nullptr;
};

TEST_F(Toasts, ErrorToastsCloseAfterTheirClosingTime)
{
    const std::pair<std::optional<std::chrono::milliseconds>, std::chrono::milliseconds> cases[] = {
        {std::nullopt, 4000ms}, {10s, 10000ms}};
    for (const auto &[given, lasts] : cases) {
        SCOPED_TRACE(lasts.count());
        QPointer<NotificationToast> toast =
            given ? showErrorToast(page, QStringLiteral("Upload failed"), *given)
                  : showErrorToast(page, QStringLiteral("Upload failed"));
        ASSERT_TRUE(toast);
        EXPECT_EQ(toast->kind(), NotificationKind::error);
        EXPECT_EQ(host->notifications(), QList<NotificationToast *>{toast});
        clock.advance(lasts - 1ms);
        EXPECT_TRUE(isOpen(toast));
        clock.advance(1ms);
        EXPECT_FALSE(isOpen(toast));
        EXPECT_TRUE(host->notifications().isEmpty());
    }
}

TEST_F(Toasts, AnErrorToastShowsItsDescriptionAsASecondLineOnlyWhenGiven)
{
    NotificationToast *plain = showErrorToast(page, QStringLiteral("Upload failed"));
    NotificationToast *described = showErrorToast(page, QStringLiteral("Upload failed"), 4s,
                                                  QStringLiteral("The file is too large"));
    EXPECT_FALSE(plain->description());
    EXPECT_EQ(described->description(), QStringLiteral("The file is too large"));
    EXPECT_GT(described->height(), plain->height());
}

TEST_F(Toasts, TheClosingTimeIsPausedWhileThePointerRestsOnTheToast)
{
    QPointer<NotificationToast> toast = showErrorToast(page, QStringLiteral("Upload failed"));
    clock.advance(1s);
    hover(*toast);
    EXPECT_TRUE(toast->isClosingPaused());
    clock.advance(10s);
    EXPECT_TRUE(isOpen(toast));
    leave(*toast);
    clock.advance(2999ms);
    EXPECT_TRUE(isOpen(toast));
    clock.advance(1ms);
    EXPECT_FALSE(isOpen(toast));
}

TEST_F(Toasts, ASuccessToastClosesAfterItsTimeAndIsDismissedLaterAnywayCountedFromItsFirstFrame)
{
    QPointer<NotificationToast> closes = showSuccessToast(page, QStringLiteral("Saved"));
    EXPECT_EQ(closes->kind(), NotificationKind::success);
    clock.advance(1999ms);
    EXPECT_TRUE(isOpen(closes));
    clock.advance(1ms);
    EXPECT_FALSE(isOpen(closes));

    // Held open by the pointer, so it fails to close by itself; drawn only a second after it
    // was added.
    QPointer<NotificationToast> held = showSuccessToast(page, QStringLiteral("Saved"));
    hover(*held);
    clock.advance(1s);
    ASSERT_FALSE(held->hasShownFrame());
    ASSERT_TRUE(waitUntil([&] { return held->hasShownFrame(); }));
    clock.advance(2799ms);
    EXPECT_TRUE(isOpen(held));
    clock.advance(1ms);
    EXPECT_FALSE(isOpen(held));
}

TEST_F(Toasts, NotificationToastsStackAtTheTopCentreAndCloseUp)
{
    QPointer<NotificationToast> first = showErrorToast(page, QStringLiteral("First"));
    clock.advance(1s);
    QPointer<NotificationToast> second = showSuccessToast(page, QStringLiteral("Second"));
    EXPECT_EQ(host->notifications(), (QList<NotificationToast *>{first, second}));
    EXPECT_EQ(first->x(), (window.width() - first->width()) / 2);
    EXPECT_EQ(second->x(), first->x());
    EXPECT_EQ(second->width(), first->width());
    EXPECT_EQ(first->y(), ToastMetrics::kStackMargin);
    EXPECT_EQ(second->y(), first->geometry().bottom() + 1 + ToastMetrics::kStackSpacing);
    EXPECT_EQ(first->width(), ToastMetrics::kNotificationMaxWidth);

    // A loader overlay shown meanwhile leaves the stack as it is, beneath it.
    showLoadingToast(page);
    EXPECT_EQ(host->notifications().size(), 2);

    first->dismiss();
    EXPECT_EQ(second->y(), ToastMetrics::kStackMargin);
    EXPECT_TRUE(isOpen(second));
}

TEST_F(Toasts, TheLoaderOverlayShowsOneContentAtATime)
{
    showOverlayToast(page, QStringLiteral("Copied"));
    QPointer<QWidget> text = overlayContent();
    ASSERT_TRUE(qobject_cast<OverlayToast *>(text));
    EXPECT_EQ(qobject_cast<OverlayToast *>(text)->message(), QStringLiteral("Copied"));
    EXPECT_TRUE(overlayShowing());

    showLoadingToast(page, QStringLiteral("Importing"));
    auto *loading = qobject_cast<LoadingToast *>(overlayContent());
    ASSERT_TRUE(loading);
    EXPECT_EQ(loading->message(), QStringLiteral("Importing"));
    EXPECT_TRUE(!text || text->isHidden());
    EXPECT_TRUE(waitUntil([&] { return text.isNull(); }));

    hideLoadingToast(page);
    EXPECT_FALSE(overlayShowing());
    EXPECT_EQ(overlayContent(), nullptr);
}

TEST_F(Toasts, ATimedTextToastHidesTheOverlayAfterItsTimeWhenItsScreenIsStillThere)
{
    QCoro::Task<void> timed = autoShowThenHideOverlayToast(page, QStringLiteral("Copied"));
    EXPECT_TRUE(qobject_cast<OverlayToast *>(overlayContent()));
    clock.advance(1999ms);
    EXPECT_TRUE(overlayShowing());
    EXPECT_FALSE(timed.isReady());
    clock.advance(1ms);
    EXPECT_FALSE(overlayShowing());
    EXPECT_TRUE(timed.isReady());

    // Whatever the overlay shows by then goes.
    QCoro::Task<void> replaced =
        autoShowThenHideOverlayToast(page, QStringLiteral("Copied"), 500ms);
    showLoadingToast(page);
    clock.advance(500ms);
    EXPECT_FALSE(overlayShowing());

    // A screen gone before the time is up leaves the overlay as it is.
    auto *button = new QWidget(page);
    QCoro::Task<void> orphaned = autoShowThenHideOverlayToast(button, QStringLiteral("Copied"));
    delete button;
    clock.advance(2s);
    EXPECT_TRUE(orphaned.isReady());
    EXPECT_TRUE(overlayShowing());
}

TEST_F(Toasts, ALoadingToastGivesWayToATextToastForTwoSeconds)
{
    showLoadingToast(page);
    QCoro::Task<void> replacing =
        replaceLoadingToastWithOverlayToast(page, QStringLiteral("Imported"));
    auto *text = qobject_cast<OverlayToast *>(overlayContent());
    ASSERT_TRUE(text);
    EXPECT_EQ(text->message(), QStringLiteral("Imported"));
    clock.advance(1999ms);
    EXPECT_TRUE(overlayShowing());
    clock.advance(1ms);
    EXPECT_FALSE(overlayShowing());
    EXPECT_TRUE(replacing.isReady());
}

TEST_F(Toasts, TheFunctionOfALoadingToastHidesItOnceAlsoAfterItsScreenIsGone)
{
    auto *screen = new QWidget(page);
    const std::function<void()> done = showLoadingToastUntilDone(screen);
    auto *loading = qobject_cast<LoadingToast *>(overlayContent());
    ASSERT_TRUE(loading);
    EXPECT_FALSE(loading->message());
    delete screen;
    done();
    EXPECT_FALSE(overlayShowing());
    done();
    EXPECT_FALSE(overlayShowing());

    // Without a host of its own a hide goes to the overlay found last.
    showLoadingToast(page);
    QWidget elsewhere;
    hideLoadingToast(&elsewhere);
    EXPECT_FALSE(overlayShowing());
    EXPECT_EQ(showErrorToast(&elsewhere, QStringLiteral("Nowhere")), nullptr);
}

TEST_F(Toasts, TextToastsAreAtMost320WideAndHaveACloseButtonOnlyWithACloseAction)
{
    OverlayToast plain(QStringLiteral("Copied"));
    EXPECT_EQ(plain.closeButton(), nullptr);
    EXPECT_LE(plain.sizeHint().width(), ToastMetrics::kOverlayToastMaxWidth);

    int closes = 0;
    OverlayToast closable(
        QString(40, QLatin1Char('w')) + QStringLiteral(" and more words"), [&closes] { ++closes; },
        QStringLiteral("Close"));
    ASSERT_NE(closable.closeButton(), nullptr);
    EXPECT_EQ(closable.closeButton()->toolTip(), QStringLiteral("Close"));
    // A long message wraps within the box's widest.
    EXPECT_LE(closable.sizeHint().width(), ToastMetrics::kOverlayToastMaxWidth);
    EXPECT_GT(closable.sizeHint().width(), ToastMetrics::kOverlayToastMaxWidth - 20);
    EXPECT_GT(closable.sizeHint().height(), plain.sizeHint().height() + 20);
    closable.resize(closable.sizeHint());
    closable.show();
    QTest::mouseClick(closable.closeButton(), Qt::LeftButton);
    EXPECT_EQ(closes, 1);

    // The loading toast: at least 50 square, 24 around the indicator, the message at most 220
    // wide.
    EXPECT_EQ(LoadingToast().sizeHint(), QSize(72, 72));
    const QSize withMessage = LoadingToast(QString(80, QLatin1Char('w'))).sizeHint();
    EXPECT_LE(withMessage.width(), ToastMetrics::kLoadingMessageMaxWidth + 48);
    EXPECT_GT(withMessage.height(), 72 + ToastMetrics::kLoadingMessageGap);
}

TEST_F(Toasts, AWindowWithToastsPaintsThem)
{
    const QImage before = window.grab().toImage();
    EXPECT_FALSE(containsColour(before, ToastMetrics::kErrorAccent.rgba()));

    showErrorToast(page, QStringLiteral("Upload failed"));
    showLoadingToast(page, QStringLiteral("Importing"));
    const QImage after = window.grab().toImage();
    EXPECT_TRUE(containsColour(after, ToastMetrics::kErrorAccent.rgba()));
    EXPECT_TRUE(containsColour(after, ToastMetrics::kOverlayBackground.rgba()));
}

} // namespace
} // namespace velmo
