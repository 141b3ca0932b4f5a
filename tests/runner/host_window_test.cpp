// The host window in process: its first frame, the engine view over its client area, and the
// release of the engine when the window closes.

#include "linux/host_window.h"

#include "support/wait_until.h"

#include <gtest/gtest.h>

#include <QApplication>

using namespace velmo::runner;

TEST(HostWindow, OpensAtTheFirstFrameShowsTheApplicationAndReleasesTheEngineOnClose)
{
    EngineWindow window(velmo::engine::EngineProject(VELMO_TEST_BIN_DIR "/data"));
    ASSERT_TRUE(window.Open(kProductName, kInitialOrigin, kInitialSize));
    QWidget *topLevel = window.GetHandle();
    ASSERT_NE(topLevel, nullptr);
    EXPECT_EQ(topLevel->windowTitle(), QStringLiteral("Velmorakinto"));
    // The offscreen screen reports 96 DPI.
    EXPECT_EQ(window.physicalFrame(), QRect(10, 10, 1280, 720));
    EXPECT_EQ(topLevel->geometry(), QRect(10, 10, 1280, 720));

    QPointer<QWidget> placeholder;
    ASSERT_TRUE(velmo::testing::waitUntil(
        [&] {
            placeholder = topLevel->findChild<QWidget *>(QStringLiteral("AppPage"));
            return placeholder != nullptr;
        },
        10000));
    // The engine's view fills the client area and carries the application's root view.
    ASSERT_TRUE(velmo::testing::waitUntil([&] { return placeholder->isVisible(); }, 2000));
    QWidget *view = placeholder->parentWidget();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->geometry(), topLevel->rect());

    QPointer<QWidget> guardedView(view);
    topLevel->close();
    EXPECT_TRUE(guardedView.isNull());
    EXPECT_EQ(window.GetHandle(), nullptr);
}

TEST(HostWindow, AnEngineWithoutItsApplicationLibraryFailsToOpen)
{
    EngineWindow window(velmo::engine::EngineProject(VELMO_TEST_BIN_DIR "/no-such-folder"));
    EXPECT_FALSE(window.Open(kProductName, kInitialOrigin, kInitialSize));
}
