// Painting a list of the kit's rows offscreen: 200 rows, each an icon, a title over a subtitle
// and a tag chip, built from the kit's parts in one column, drawn whole into an image as one
// frame (the target is under 8 ms a frame). A second case repaints after a theme change, which
// every part picks up at paint time.

#include "core/widgets/icons/icons.h"
#include "core/widgets/parts/text_parts.h"
#include "core/widgets/theme/app_style.h"
#include "core/widgets/theme/theme.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QPainter>
#include <QVBoxLayout>

namespace velmo {
namespace {

constexpr int kRows = 200;
constexpr int kWidth = 480;

QWidget *makeRow(int index)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(16, 8, 16, 8);
    layout->setSpacing(12);
    layout->addWidget(new AppIcon(index % 2 ? Icons::folder : Icons::bookmarkFilled, 24));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(new KitText(QStringLiteral("Episode %1 of the season").arg(index),
                                 TextStyle{.pixelSize = 14, .weight = QFont::DemiBold}));
    auto *subtitle = new KitText(QStringLiteral("Listened %1 minutes, 3 days ago").arg(index % 60),
                                 TextStyle{.pixelSize = 12});
    subtitle->setColorOf([](const Theme &theme) { return theme.secondaryTextColor(); });
    texts->addWidget(subtitle);
    layout->addLayout(texts, 1);
    layout->addWidget(new TagWidget(index % 3 ? QStringLiteral("New") : QStringLiteral("Done")));
    return row;
}

struct RowList
{
    QWidget root;

    RowList()
    {
        auto *column = new QVBoxLayout(&root);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        for (int i = 0; i < kRows; ++i)
            column->addWidget(makeRow(i));
        root.setFixedWidth(kWidth);
        root.resize(kWidth, root.sizeHint().height());
        applyTheme(root, Theme::light());
        // Lay everything out once: the benchmark measures painting.
        root.grab();
    }
};

void BM_PaintKitRows(benchmark::State &state)
{
    RowList list;
    QImage frame(list.root.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter painter(&frame);
        list.root.render(&painter);
        painter.end();
        benchmark::DoNotOptimize(frame.constBits());
    }
    state.counters["rows"] = kRows;
}
BENCHMARK(BM_PaintKitRows)->Unit(benchmark::kMillisecond);

void BM_PaintKitRowsAfterThemeChange(benchmark::State &state)
{
    RowList list;
    QImage frame(list.root.size(), QImage::Format_ARGB32_Premultiplied);
    bool dark = false;
    for (auto _ : state) {
        dark = !dark;
        applyTheme(list.root, dark ? Theme::dark() : Theme::light());
        QPainter painter(&frame);
        list.root.render(&painter);
        painter.end();
        benchmark::DoNotOptimize(frame.constBits());
    }
}
BENCHMARK(BM_PaintKitRowsAfterThemeChange)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace velmo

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
