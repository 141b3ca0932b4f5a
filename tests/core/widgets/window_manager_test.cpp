#include "core/widgets/qt_screen_info.h"
#include "core/widgets/window_manager.h"

#include "support/log_capture.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <functional>
#include <stdexcept>

namespace velmo {
namespace {

class ScriptedScreenInfo final : public ScreenInfo
{
public:
    explicit ScriptedScreenInfo(std::function<std::optional<DisplayInfo>()> answer)
        : m_answer(std::move(answer))
    {}
    std::optional<DisplayInfo> primaryDisplay() override { return m_answer(); }

private:
    std::function<std::optional<DisplayInfo>()> m_answer;
};

TEST(PrimaryDisplayVisibleSize, TakesTheVisibleSizeElseTheFullSizeElseTheEngineView)
{
    struct Case
    {
        const char *name;
        std::function<std::optional<DisplayInfo>()> display;
        QSize viewSize; // invalid: no engine view
        std::optional<QSizeF> expected;
        bool logsFailure = false;
    };
    const auto answer = [](std::optional<DisplayInfo> display) {
        return [display] { return display; };
    };
    const QSize noView;
    const Case cases[] = {
        {"visible size", answer(DisplayInfo{QSizeF(1920, 1080), QSizeF(1920, 1040)}), noView,
         QSizeF(1920, 1040)},
        {"no visible size: the full size", answer(DisplayInfo{QSizeF(1920, 1080), std::nullopt}),
         QSize(800, 500), QSizeF(1920, 1080)},
        {"an empty visible size: the view",
         answer(DisplayInfo{QSizeF(1920, 1080), QSizeF(0, 1040)}), QSize(800, 500),
         QSizeF(800, 500)},
        {"no display: the view", answer(std::nullopt), QSize(800, 500), QSizeF(800, 500)},
        {"no display, an empty view", answer(std::nullopt), QSize(0, 500), std::nullopt},
        {"no display, no view", answer(std::nullopt), noView, std::nullopt},
        {"asking fails: the view",
         []() -> std::optional<DisplayInfo> { throw std::runtime_error("no screen plugin"); },
         QSize(800, 500), QSizeF(800, 500), true},
        {"asking fails, no view",
         []() -> std::optional<DisplayInfo> { throw std::runtime_error("no screen plugin"); },
         noView, std::nullopt, true},
    };
    for (const Case &entry : cases) {
        SCOPED_TRACE(entry.name);
        ScriptedScreenInfo screens(entry.display);
        QWidget view;
        if (entry.viewSize.isValid())
            view.resize(entry.viewSize);
        testing::LogCapture log;
        EXPECT_EQ(primaryDisplayVisibleSize(screens, entry.viewSize.isValid() ? &view : nullptr),
                  entry.expected);
        EXPECT_EQ(log.linesOf(QStringLiteral("bootstrap")),
                  entry.logsFailure
                      ? QStringList{QStringLiteral(
                            "Failed to resolve primary display size: no screen plugin")}
                      : QStringList());
    }
}

TEST(QtScreenInfo, ReportsThePrimaryScreenWithItsAvailableSizeAsVisible)
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    QtScreenInfo screens;
    const std::optional<DisplayInfo> display = screens.primaryDisplay();
    ASSERT_TRUE(display);
    EXPECT_EQ(display->size, QSizeF(screen->size()));
    EXPECT_EQ(display->visibleSize, QSizeF(screen->availableSize()));
}

TEST(WidgetWindowManager, PreparesTheTopLevelWindowOnTheNextTurnThenRunsTheCallback)
{
    QWidget window;
    window.setWindowTitle(QStringLiteral("Velmorakinto"));
    auto *engineView = new QWidget(&window);
    WidgetWindowManager manager(engineView);
    manager.ensureInitialized();

    bool ready = false;
    manager.waitUntilReadyToShow({QSize(1040, 680)}, [&] {
        ready = true;
        manager.show();
        manager.focus();
    });
    EXPECT_FALSE(ready);
    ASSERT_TRUE(testing::waitUntil([&] { return ready; }));
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.size(), QSize(1040, 680));
    EXPECT_EQ(window.minimumSize(), QSize(720, 560));
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Velmorakinto"));
    EXPECT_EQ(window.geometry().center(), window.screen()->availableGeometry().center());
}

TEST(WidgetWindowManager, AWindowGoneBeforeItIsReadyRunsNothing)
{
    auto *window = new QWidget;
    WidgetWindowManager manager(window);
    bool ran = false;
    manager.waitUntilReadyToShow({QSize(800, 600)}, [&] { ran = true; });
    delete window;
    QCoreApplication::processEvents();
    EXPECT_FALSE(ran);
    EXPECT_THROW(manager.ensureInitialized(), std::runtime_error);
}

} // namespace
} // namespace velmo
