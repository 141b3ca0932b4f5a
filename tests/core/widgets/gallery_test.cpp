// The kit gallery paints every part, in both themes: grabs that are not blank and that differ
// between the light and the dark theme (a smoke check, not a pixel comparison).

#include "core/widgets/button.h"
#include "core/widgets/gallery/kit_gallery.h"
#include "core/widgets/popup/popup_layer.h"
#include "core/widgets/theme/app_style.h"

#include "support/fake_clock.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QSet>

namespace velmo {
namespace {

int distinctColours(const QImage &image)
{
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 3) {
        for (int x = 0; x < image.width(); x += 3)
            colours.insert(image.pixel(x, y));
    }
    return int(colours.size());
}

TEST(KitGallery, PaintsEveryPartInBothThemes)
{
    testing::FakeClock clock;
    QWidget root;
    auto *gallery = new KitGallery(clock, &root);
    gallery->resize(gallery->sizeHint());
    root.resize(gallery->size());
    EXPECT_GE(gallery->sectionTitles().size(), 8);

    applyTheme(root, Theme::light());
    const QImage light = gallery->grab().toImage();
    applyTheme(root, Theme::dark());
    const QImage dark = gallery->grab().toImage();

    if (const QByteArray out = qgetenv("VELMO_GALLERY_GRABS"); !out.isEmpty()) {
        light.save(QString::fromLocal8Bit(out) + QStringLiteral("/gallery-light.png"));
        dark.save(QString::fromLocal8Bit(out) + QStringLiteral("/gallery-dark.png"));
    }
    ASSERT_FALSE(light.isNull());
    ASSERT_EQ(light.size(), dark.size());
    EXPECT_GT(distinctColours(light), 20);
    EXPECT_GT(distinctColours(dark), 20);
    EXPECT_NE(light, dark);
    // The page background follows the theme.
    EXPECT_EQ(QColor(light.pixel(2, 2)), Theme::light().pageBackground());
    EXPECT_EQ(QColor(dark.pixel(2, 2)), Theme::dark().pageBackground());
}

TEST(KitGallery, EachDialogButtonOpensItsPopup)
{
    testing::FakeClock clock;
    QWidget root;
    auto *gallery = new KitGallery(clock, &root);
    root.resize(gallery->sizeHint());
    const QList<Button *> openers =
        gallery->findChildren<Button *>(QStringLiteral("galleryOpener"));
    ASSERT_EQ(openers.size(), 6);
    for (Button *opener : openers) {
        SCOPED_TRACE(opener->text().toStdString());
        opener->click();
        PopupLayer *layer = PopupLayer::find(gallery);
        ASSERT_NE(layer, nullptr);
        ASSERT_EQ(layer->routes().size(), 1);
        EXPECT_NE(layer->top()->content(), nullptr);
        EXPECT_TRUE(layer->top()->complete(std::nullopt));
    }
}

} // namespace
} // namespace velmo
