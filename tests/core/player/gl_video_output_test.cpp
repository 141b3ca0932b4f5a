#include "core/player/adapter/media_kit_adapter.h"
#include "core/player/media_test_support.h"
#include "support/await_task.h"
#include "support/fake_clock.h"
#include "support/recording_crash_reporter.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

#include <QOpenGLWidget>

#include <dlfcn.h>
#include <link.h>

#include <string>
#include <vector>

namespace velmo {
namespace {

using testing::awaitTask;
using testing::waitUntil;

// Mesa unloads its driver when the display closes at the end of the binary, and the blocks only
// the driver's own data pointed at then look leaked to the leak check that follows. Keeping the
// loaded drivers resident lets the check see them as the driver's.
void keepOpenGlDriversLoaded()
{
    std::vector<std::string> drivers;
    dl_iterate_phdr(
        [](dl_phdr_info *info, size_t, void *data) {
            const std::string path = info->dlpi_name ? info->dlpi_name : "";
            if (path.find("/dri/") != std::string::npos)
                static_cast<std::vector<std::string> *>(data)->push_back(path);
            return 0;
        },
        &drivers);
    for (const std::string &path : drivers)
        dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}

// Runs under an X server with OpenGL: the engine renders on its own context, and the view is an
// OpenGL widget that can move between windows without losing the output.
TEST(OpenGlVideoOutput, RendersFramesIntoAnOpenGlView)
{
    testing::FakeClock clock;
    testing::RecordingCrashReporter reporter;
    // Opened paused (the first frame is drawn all the same), so that the clip is still ahead
    // when it plays after the move, however slowly the steps before ran.
    MediaKitAdapterOptions options;
    options.autoplay = false;
    options.playerOptions.audioOutput = QStringLiteral("null");
    MediaKitAdapter adapter(
        MediaKitEnvironment{clock, reporter, {}, MediaFileTypeConfig::builtIn()},
        std::move(options));
    awaitTask(prepareVideoOutput(adapter, true));
    ASSERT_NE(adapter.videoOutput(), nullptr);
    ASSERT_EQ(adapter.videoOutput()->renderer(), MpvVideoOutput::Renderer::openGl);
    keepOpenGlDriversLoaded();
    awaitTask(adapter.init(testing::mediaPath("clip.mp4")));
    ASSERT_TRUE(
        waitUntil([&] { return testing::hasBrightPixels(adapter.videoOutput()->frame()); }, 10000));

    QWidget page;
    page.resize(640, 480);
    QWidget *view = adapter.build(&page);
    auto *glView = dynamic_cast<QOpenGLWidget *>(view);
    ASSERT_NE(glView, nullptr);
    view->resize(640, 480);
    page.show();
    ASSERT_TRUE(waitUntil([&] { return glView->isValid(); }));
    ASSERT_TRUE(waitUntil([&] { return testing::hasBrightPixels(glView->grabFramebuffer()); }));

    // To a window of its own (full screen) and back.
    QWidget fullScreen;
    view->setParent(&fullScreen);
    view->resize(800, 600);
    fullScreen.resize(800, 600);
    fullScreen.show();
    view->show();
    const int before = adapter.videoOutput()->framesRendered();
    awaitTask(adapter.play());
    ASSERT_TRUE(waitUntil([&] { return adapter.videoOutput()->framesRendered() > before + 5; }));
    ASSERT_TRUE(waitUntil([&] { return testing::hasBrightPixels(glView->grabFramebuffer()); }));
    adapter.dispose();
}

} // namespace
} // namespace velmo
