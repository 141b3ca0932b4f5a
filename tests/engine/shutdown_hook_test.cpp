#include "velmo_engine/engine_project.h"

#include "support/wait_until.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QWidget>

// Releasing the view controller (the window is being destroyed) runs the application's shutdown
// hooks once, last registered first, before the engine and its view go away.
TEST(EngineShutdown, ReleasingTheViewControllerRunsTheApplicationsHooks)
{
    QTemporaryDir dir;
    const QString record = dir.filePath(QStringLiteral("hooks.txt"));
    velmo::engine::EngineProject project(
        QFileInfo(QStringLiteral(VELMO_SHUTDOWN_PROBE_APP)).absolutePath().toStdString());
    project.setEntrypointArguments({record.toStdString()});
    VelmoEngineProperties properties{};
    properties.structSize = sizeof(properties);
    properties.assetsPath = project.assetsPath().c_str();
    properties.icuDataPath = project.icuDataPath().c_str();
    properties.aotLibraryPath = VELMO_SHUTDOWN_PROBE_APP;
    const char *argv[] = {project.entrypointArguments()[0].c_str()};
    properties.entrypointArgc = 1;
    properties.entrypointArgv = argv;

    VelmoViewControllerRef controller = VelmoViewControllerCreate(320, 240, &properties);
    ASSERT_NE(VelmoViewControllerGetEngine(controller), nullptr);
    auto *view =
        static_cast<QWidget *>(VelmoViewGetNativeWindow(VelmoViewControllerGetView(controller)));
    ASSERT_TRUE(velmo::testing::waitUntil(
        [view] { return view->findChild<QWidget *>(QStringLiteral("probeRoot")) != nullptr; },
        5000));
    EXPECT_FALSE(QFile::exists(record));
    // The context hands the application the view it shows its root in.
    const QWidget *probeRoot = view->findChild<QWidget *>(QStringLiteral("probeRoot"));
    EXPECT_EQ(probeRoot->property("contextView").value<QObject *>(), view);

    VelmoViewControllerDestroy(controller);
    QFile file(record);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("probeRoot still shown\nfirst registered\n"));
}
