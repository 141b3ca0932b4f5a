// The icon table: every glyph a screen names exists in its font or as a picture, and draws.

#include "core/widgets/icons/icons.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QSet>

namespace velmo {
namespace {

int paintedPixels(const QImage &image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            count += qAlpha(image.pixel(x, y)) > 0;
    }
    return count;
}

TEST(Icons, BothFontsLoadThoughTheyShareAFamilyName)
{
    const QRawFont outline = iconRawFont(IconFont::tabler, 24);
    const QRawFont filled = iconRawFont(IconFont::tablerFilled, 24);
    ASSERT_TRUE(outline.isValid());
    ASSERT_TRUE(filled.isValid());
    // The filled bookmark lives only in the filled font.
    EXPECT_TRUE(filled.supportsCharacter(Icons::bookmarkFilled.codePoint));
    EXPECT_FALSE(outline.supportsCharacter(Icons::bookmarkFilled.codePoint));
}

TEST(Icons, EveryEntryResolvesToAGlyphThatPaints)
{
    QSet<QString> names;
    for (const Icons::Entry &entry : Icons::all()) {
        SCOPED_TRACE(entry.name);
        EXPECT_FALSE(names.contains(QLatin1StringView(entry.name)));
        names.insert(QLatin1StringView(entry.name));
        EXPECT_TRUE(iconGlyphExists(entry.glyph));
        const QImage image = iconPixmap(entry.glyph, 24, Qt::black).toImage();
        EXPECT_GT(paintedPixels(image), 10);
    }
}

TEST(Icons, AGlyphMissingFromItsFontOrAMissingPictureIsReported)
{
    // The outline font lacks the filled set's high code points and vice versa.
    EXPECT_FALSE(iconGlyphExists(IconGlyph::filled(0xF004)));
    EXPECT_FALSE(iconGlyphExists(IconGlyph::svg("no-such-icon")));
}

TEST(Icons, APictureTakesTheColourAsked)
{
    const QImage image = iconPixmap(Icons::home, 24, QColor(0xE5, 0x39, 0x35)).toImage();
    int opaque = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            if (qAlpha(pixel) < 255)
                continue;
            ++opaque;
            EXPECT_EQ(QColor(pixel), QColor(0xE5, 0x39, 0x35));
        }
    }
    EXPECT_GT(opaque, 0);
}

} // namespace
} // namespace velmo
