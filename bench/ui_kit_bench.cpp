// Painting a list of the kit's rows offscreen: 200 rows, each an icon, a title over a subtitle
// and a tag chip, drawn whole into one image as one frame (the target is under 8 ms a frame).
// Long lists paint their rows with the kit's row delegate (BM_PaintKitRowsDelegate, the target's
// case, its rows prepared by earlier frames; the first frame of new rows is measured apart);
// for comparison the same rows as a column of kit widgets, also after a theme change,
// which every part picks up at paint time.

#include "core/widgets/icons/icons.h"
#include "core/widgets/parts/kit_row_delegate.h"
#include "core/widgets/parts/text_parts.h"
#include "core/widgets/theme/app_style.h"
#include "core/widgets/theme/theme.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QPainter>
#include <QStandardItemModel>
#include <QStyleOptionViewItem>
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

// The benchmark's rows as a model of kit rows.
void fillKitRows(QStandardItemModel &model)
{
    for (int i = 0; i < kRows; ++i) {
        auto *item = new QStandardItem;
        item->setData(QVariant::fromValue(
                          KitRow{i % 2 ? Icons::folder : Icons::bookmarkFilled,
                                 QStringLiteral("Episode %1 of the season").arg(i),
                                 QStringLiteral("Listened %1 minutes, 3 days ago").arg(i % 60),
                                 i % 3 ? QStringLiteral("New") : QStringLiteral("Done")}),
                      KitRowDelegate::kRowRole);
        model.appendRow(item);
    }
}

// Paints the rows first to last (excluded) through the delegate, the first at the painter's top.
void paintDelegateRows(const KitRowDelegate &delegate, QWidget &view, QPainter &painter,
                       const QStandardItemModel &model, int first, int last)
{
    QStyleOptionViewItem option;
    option.initFrom(&view);
    option.widget = &view;
    for (int i = first; i < last; ++i) {
        option.rect =
            QRect(0, (i - first) * KitRowMetrics::kHeight, kWidth, KitRowMetrics::kHeight);
        delegate.paint(&painter, option, model.index(i, 0));
    }
}

void BM_PaintKitRowsDelegate(benchmark::State &state)
{
    QStandardItemModel model;
    fillKitRows(model);
    QWidget view;
    applyTheme(view, Theme::light());
    KitRowDelegate delegate;
    QImage frame(kWidth, kRows * KitRowMetrics::kHeight, QImage::Format_ARGB32_Premultiplied);
    const QColor background = Theme::of(&view).pageBackground();
    const auto paintFrame = [&] {
        frame.fill(background);
        QPainter painter(&frame);
        paintDelegateRows(delegate, view, painter, model, 0, kRows);
    };
    // The first frame loads the fonts and fills the glyph caches.
    paintFrame();
    for (auto _ : state) {
        paintFrame();
        benchmark::DoNotOptimize(frame.constBits());
    }
    state.counters["rows"] = kRows;
}
BENCHMARK(BM_PaintKitRowsDelegate)->Unit(benchmark::kMillisecond);

// The same frame by a new delegate each time: rows painted for the first time, which lay out,
// elide and prepare their texts and draw their icons (the fonts' glyph caches stay warm).
void BM_PaintKitRowsDelegateFirstFrame(benchmark::State &state)
{
    QStandardItemModel model;
    fillKitRows(model);
    QWidget view;
    applyTheme(view, Theme::light());
    QImage frame(kWidth, kRows * KitRowMetrics::kHeight, QImage::Format_ARGB32_Premultiplied);
    const QColor background = Theme::of(&view).pageBackground();
    const auto paintFrame = [&] {
        KitRowDelegate delegate;
        frame.fill(background);
        QPainter painter(&frame);
        paintDelegateRows(delegate, view, painter, model, 0, kRows);
    };
    paintFrame();
    for (auto _ : state) {
        paintFrame();
        benchmark::DoNotOptimize(frame.constBits());
    }
    state.counters["rows"] = kRows;
}
BENCHMARK(BM_PaintKitRowsDelegateFirstFrame)->Unit(benchmark::kMillisecond);

// The same 200 rows painted a window's height at a time (one 720-high viewport after the
// other), as a scrolling view paints them.
void BM_PaintKitRowsDelegateByViewport(benchmark::State &state)
{
    constexpr int kViewportHeight = 720;
    const int perViewport = kViewportHeight / KitRowMetrics::kHeight;
    QStandardItemModel model;
    fillKitRows(model);
    QWidget view;
    applyTheme(view, Theme::light());
    KitRowDelegate delegate;
    QImage viewport(kWidth, kViewportHeight, QImage::Format_ARGB32_Premultiplied);
    const QColor background = Theme::of(&view).pageBackground();
    const auto paintRows = [&] {
        for (int first = 0; first < kRows; first += perViewport) {
            viewport.fill(background);
            QPainter painter(&viewport);
            paintDelegateRows(delegate, view, painter, model, first,
                              std::min(kRows, first + perViewport));
        }
    };
    paintRows();
    for (auto _ : state) {
        paintRows();
        benchmark::DoNotOptimize(viewport.constBits());
    }
    state.counters["rows"] = kRows;
}
BENCHMARK(BM_PaintKitRowsDelegateByViewport)->Unit(benchmark::kMillisecond);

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
