// The application shell's speed, offscreen: from nothing to the splash page's first frame (the
// router over the application's table, the shell's pages, the router's view and one painted
// frame), and a switch between two tabs of the main tab shell, painted (target under 16 ms).

#include "core/router/app_routes.h"
#include "core/router/router.h"
#include "core/scope/provider_scope.h"
#include "core/time/clock.h"
#include "core/widgets/router/page_registry.h"
#include "core/widgets/router/router_view.h"
#include "features/app_shell/app_shell_pages.h"
#include "features/app_shell/sidebar_cubit.h"
#include "shared/storage/persisted_state_store.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QPainter>

#include <memory>

namespace velmo {
namespace {

constexpr QSize kWindow(1040, 680);

struct Shell
{
    SystemClock clock;
    std::unique_ptr<PersistedStateStore> persisted = PersistedStateStore::open(QString());
    ProviderScope holders;
    PageRegistry pages;
    std::unique_ptr<Router> router;
    std::unique_ptr<RouterView> view;

    Shell()
    {
        holders.eager<SidebarCubit>(
            [this](ProviderLookup) { return std::make_unique<SidebarCubit>(*persisted); },
            [](SidebarCubit &holder) { holder.close(); });
        holders.start();
        AppShellServices services;
        services.clock = &clock;
        services.quit = [] {};
        // The splash page's later steps; its first frame needs them present, not run.
        services.initializeAnalytics = [](bool, bool, bool) -> QCoro::Task<void> { co_return; };
        services.hasValidSession = [] { return false; };
        registerAppShellPages(pages, std::move(services));
        RouterOptions options;
        options.rootScope = &holders;
        router = std::make_unique<Router>(appRouteTable(), std::move(options));
    }
    ~Shell()
    {
        view.reset();
        router.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void show()
    {
        view = std::make_unique<RouterView>(*router, pages);
        view->resize(kWindow);
    }
};

void paint(QWidget &widget, QImage &frame)
{
    QPainter painter(&frame);
    widget.render(&painter);
    painter.end();
    benchmark::DoNotOptimize(frame.constBits());
}

void BM_StartToSplashFirstFrame(benchmark::State &state)
{
    QImage frame(kWindow, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        auto shell = std::make_unique<Shell>();
        shell->router->start();
        shell->show();
        paint(*shell->view, frame);
        // Tearing down is not part of the start.
        state.PauseTiming();
        shell.reset();
        state.ResumeTiming();
    }
}

QWidget *editorPage(const PageArguments &, PageContext &)
{
    return new QLineEdit;
}

void BM_TabSwitch(benchmark::State &state)
{
    Shell shell;
    shell.pages.registerPage(PageKey::home, &editorPage);
    shell.pages.registerPage(PageKey::discovery, &editorPage);
    shell.router->go(QStringLiteral("/app"));
    shell.show();
    // Both tabs were visited once: a switch shows a kept page.
    shell.router->goBranch(1);
    shell.router->goBranch(0);
    QImage frame(kWindow, QImage::Format_ARGB32_Premultiplied);
    int branch = 0;
    for (auto _ : state) {
        branch = 1 - branch;
        shell.router->goBranch(branch);
        QCoreApplication::processEvents();
        paint(*shell.view, frame);
    }
}

} // namespace
} // namespace velmo

BENCHMARK(velmo::BM_StartToSplashFirstFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(velmo::BM_TabSwitch)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
