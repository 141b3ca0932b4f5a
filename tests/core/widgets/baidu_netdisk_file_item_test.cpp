// The cloud-drive file row: its picture and mark per entry and status, what it paints in both
// themes, thumbnails through the image source, and one tap per click anywhere on the row.
#include "core/widgets/parts/baidu_netdisk_file_item.h"
#include "core/widgets/theme/app_style.h"
#include "core/widgets/theme/theme.h"
#include "support/wait_until.h"

#include <QImage>
#include <QListView>
#include <QPainter>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <stdexcept>

namespace velmo {
namespace {

using Item = BaiduNetdiskFileItem;
using Metrics = BaiduNetdiskFileItemMetrics;

BaiduNetdiskFileRow row(QString name, qint64 isdir = 0,
                        std::optional<TranscriptStatus> status = std::nullopt,
                        std::optional<QString> thumbnail = std::nullopt)
{
    BaiduNetdiskFileRow entry;
    entry.file.fsId = 9;
    entry.file.path = QStringLiteral("/") + name;
    entry.file.serverFilename = std::move(name);
    entry.file.size = 2048;
    entry.file.isdir = isdir;
    entry.file.thumbnailUrl = std::move(thumbnail);
    if (status)
        entry.importedItem = BaiduNetdiskFsIdItem{9, 70, *status};
    return entry;
}

class ThumbnailSource : public ImageSource
{
public:
    explicit ThumbnailSource(QString path)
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

// Paints one row as a list of that width would and gives the picture.
QImage paintRow(Item &item, const BaiduNetdiskFileRow &entry, QWidget &context)
{
    QStandardItemModel model;
    auto *cell = new QStandardItem;
    cell->setData(QVariant::fromValue(entry), Item::kRowRole);
    model.appendRow(cell);
    QStyleOptionViewItem option;
    option.widget = &context;
    option.font = context.font();
    option.rect = QRect(0, 0, 360, 10);
    option.rect.setHeight(item.sizeHint(option, model.index(0, 0)).height());
    QImage image(option.rect.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Theme::of(&context).pageBackground());
    QPainter painter(&image);
    item.paint(&painter, option, model.index(0, 0));
    return image;
}

// How many pixels of the area are close to the colour.
int pixelsLike(const QImage &image, const QRect &area, const QColor &color)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (std::abs(pixel.red() - color.red()) < 40 &&
                std::abs(pixel.green() - color.green()) < 40 &&
                std::abs(pixel.blue() - color.blue()) < 40)
                ++count;
        }
    }
    return count;
}

TEST(BaiduNetdiskFileItem, PicturesAndMarksFollowTheEntryAndItsStatus)
{
    struct Case
    {
        const char *name;
        BaiduNetdiskFileRow entry;
        Item::Picture picture;
        Item::Mark mark;
    };
    const QList<Case> cases{
        {"file without extension", row(QStringLiteral("music")), Item::Picture::file,
         Item::Mark::none},
        {"folder entry", row(QStringLiteral("a.mp3"), 1, TranscriptStatus::succeeded),
         Item::Picture::folder, Item::Mark::chevron},
        {"audio without record", row(QStringLiteral("a.mp3")), Item::Picture::audio,
         Item::Mark::none},
        {"idle", row(QStringLiteral("a.mp3"), 0, TranscriptStatus::idle), Item::Picture::audio,
         Item::Mark::none},
        {"failed", row(QStringLiteral("a.mp3"), 0, TranscriptStatus::failed), Item::Picture::audio,
         Item::Mark::none},
        {"succeeded", row(QStringLiteral("a.mp4"), 0, TranscriptStatus::succeeded),
         Item::Picture::file, Item::Mark::check},
        {"running", row(QStringLiteral("a.mp4"), 0, TranscriptStatus::running), Item::Picture::file,
         Item::Mark::spinner},
        {"thumbnail", row(QStringLiteral("a.mp4"), 0, std::nullopt, QStringLiteral("https://t/a")),
         Item::Picture::thumbnail, Item::Mark::none},
    };
    for (const Case &entry : cases) {
        SCOPED_TRACE(entry.name);
        EXPECT_EQ(Item::pictureOf(entry.entry), entry.picture);
        EXPECT_EQ(Item::markOf(entry.entry), entry.mark);
    }
}

TEST(BaiduNetdiskFileItem, PaintsTheCardPictureAndMarkInTheKitsColours)
{
    for (const Theme &theme : {Theme::light(), Theme::dark()}) {
        SCOPED_TRACE(theme.brightness() == Brightness::light ? "light" : "dark");
        QWidget context;
        applyTheme(context, theme);
        Item item({}, {});
        const QImage folder = paintRow(item, row(QStringLiteral("Lectures"), 1), context);
        const int top = Metrics::kCardSpacing / 2 + Metrics::kPadding;
        const QRect picture(Metrics::kPadding, top, Metrics::kIconSize, Metrics::kIconSize);
        EXPECT_GT(pixelsLike(folder, picture, theme.amberAccent()), 100);
        EXPECT_EQ(folder.pixelColor(4, folder.height() / 2), theme.cardColor());
        const QRect markArea(folder.width() - Metrics::kPadding - Metrics::kMarkSize, top,
                             Metrics::kMarkSize, Metrics::kIconSize);
        EXPECT_GT(pixelsLike(folder, markArea, theme.colors.outline), 5);

        const QImage done =
            paintRow(item, row(QStringLiteral("a.mp3"), 0, TranscriptStatus::succeeded), context);
        EXPECT_GT(pixelsLike(done, markArea, theme.colors.primary), 20);
        const QImage running =
            paintRow(item, row(QStringLiteral("a.mp3"), 0, TranscriptStatus::running), context);
        EXPECT_GT(pixelsLike(running, markArea, theme.amberAccent()), 5);
        const QImage failed =
            paintRow(item, row(QStringLiteral("a.mp3"), 0, TranscriptStatus::failed), context);
        EXPECT_EQ(pixelsLike(failed, markArea, theme.cardColor()),
                  markArea.width() * markArea.height());
    }
}

TEST(BaiduNetdiskFileItem, ThumbnailsComeThroughTheDefaultSourceOrFallBack)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("thumb.png"));
    QImage picture(200, 100, QImage::Format_ARGB32);
    picture.fill(Qt::blue);
    ASSERT_TRUE(picture.save(path));
    ThumbnailSource plain(path);
    ThumbnailSource proxied(path);
    QWidget context;
    Item item({&plain, &proxied, [](const QString &) { return true; }}, {});

    const QString address = QStringLiteral("https://thumbs.example/a.png");
    const BaiduNetdiskFileRow entry = row(QStringLiteral("a.mp4"), 0, std::nullopt, address);
    paintRow(item, entry, context);
    ASSERT_TRUE(testing::waitUntil([&] { return item.thumbnailState(address).has_value(); }));
    EXPECT_EQ(item.thumbnailState(address), true);
    EXPECT_EQ(plain.asked, QStringList{address});
    EXPECT_TRUE(proxied.asked.isEmpty());
    const QImage shown = paintRow(item, entry, context);
    const int top = Metrics::kCardSpacing / 2 + Metrics::kPadding;
    EXPECT_GT(
        pixelsLike(shown,
                   QRect(Metrics::kPadding, top, Metrics::kThumbnailSize, Metrics::kThumbnailSize),
                   Qt::blue),
        4000);

    ThumbnailSource missing{QString()};
    Item failing({&missing}, {});
    paintRow(failing, entry, context);
    ASSERT_TRUE(testing::waitUntil([&] { return failing.thumbnailState(address).has_value(); }));
    EXPECT_EQ(failing.thumbnailState(address), false);
    const QImage fallback = paintRow(failing, entry, context);
    EXPECT_GT(
        pixelsLike(fallback,
                   QRect(Metrics::kPadding, top, Metrics::kThumbnailSize, Metrics::kThumbnailSize),
                   Theme::of(&context).amberAccent()),
        50);
}

TEST(BaiduNetdiskFileItem, AClickAnywhereOnTheRowTapsItOnce)
{
    QStandardItemModel model;
    for (const BaiduNetdiskFileRow &entry :
         {row(QStringLiteral("Lectures"), 1), row(QStringLiteral("a.mp3"))}) {
        auto *cell = new QStandardItem;
        cell->setData(QVariant::fromValue(entry), Item::kRowRole);
        model.appendRow(cell);
    }
    QList<int> taps;
    QListView list;
    Item item({}, [&taps](const QModelIndex &index) { taps.append(index.row()); });
    list.setItemDelegate(&item);
    list.setModel(&model);
    list.resize(400, 400);
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));

    const QRect first = list.visualRect(model.index(0, 0));
    const QRect second = list.visualRect(model.index(1, 0));
    // The picture, then the empty space after the name, then the gap between the cards.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {},
                      QPoint(Metrics::kPadding + 10, first.center().y()));
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {},
                      QPoint(second.right() - 60, second.center().y()));
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, QPoint(200, second.top() + 1));
    EXPECT_EQ(taps, (QList<int>{0, 1, 1}));
    list.setItemDelegate(nullptr);
}

} // namespace
} // namespace velmo
