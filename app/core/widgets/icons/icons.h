#pragma once

// The icons the screens show, from two icon sets shipped with the program (in the kit's
// resources): the Tabler icon fonts (outline "tabler-icons" and filled "tabler-icons-filled",
// which share one code-point space) and three bold Solar icons as SVG pictures. `Icons` names
// each glyph a screen uses; `AppIcon` draws one at a size and colour; `paintIcon` draws one
// with a painter (list delegates).

#include <QColor>
#include <QList>
#include <QPixmap>
#include <QRawFont>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QPainter;
class QRectF;

namespace velmo {

struct Theme;

enum class IconFont { tabler, tablerFilled };

// One glyph: a code point of an icon font, or a named SVG picture.
struct IconGlyph
{
    enum class Kind { font, svg };

    Kind kind = Kind::font;
    IconFont font = IconFont::tabler;
    char32_t codePoint = 0;
    // The picture's name under the kit's SVG icons (":/velmo/icons/solar/<name>.svg").
    const char *svgName = nullptr;

    static constexpr IconGlyph outline(char32_t codePoint)
    {
        return {Kind::font, IconFont::tabler, codePoint, nullptr};
    }
    static constexpr IconGlyph filled(char32_t codePoint)
    {
        return {Kind::font, IconFont::tablerFilled, codePoint, nullptr};
    }
    static constexpr IconGlyph svg(const char *name) { return {Kind::svg, {}, 0, name}; }

    // The resource path of the picture (svg glyphs).
    QString svgPath() const;
    // The glyph as text in its font (font glyphs).
    QString text() const;
};

// The glyphs the screens use, named by what they show; the comments say where.
struct Icons
{
    // Solar bold pictures.
    static constexpr IconGlyph home = IconGlyph::svg("home-2-bold");      // tab and sidebar "Home"
    static constexpr IconGlyph discover = IconGlyph::svg("compass-bold"); // "Discover"
    static constexpr IconGlyph streak = IconGlyph::svg("fire-bold");      // the streak badge, 12 px
    // A cloud-drive folder (duotone).
    static constexpr IconGlyph libraryFolder = IconGlyph::svg("library-bold-duotone");

    // Tabler filled.
    static constexpr IconGlyph bookmarkFilled = IconGlyph::filled(0xFA88);  // "Words & Sentences"
    static constexpr IconGlyph userFilled = IconGlyph::filled(0xFD19);      // "Profile"
    static constexpr IconGlyph databaseFilled = IconGlyph::filled(0x101E1); // episode "Cached"
    // Episode "Completed"; a right answer.
    static constexpr IconGlyph circleCheckFilled = IconGlyph::filled(0xF704);
    static constexpr IconGlyph circleArrowDownFilled = IconGlyph::filled(0xF6F4); // "Transcribed"
    static constexpr IconGlyph alertCircleFilled = IconGlyph::filled(0xF6EE);     // episode failed
    // A wrong answer; clearing a name field.
    static constexpr IconGlyph circleXFilled = IconGlyph::filled(0xF739);

    // Tabler outline.
    static constexpr IconGlyph sidebarCollapse = IconGlyph::outline(0xF004); // hide the sidebar
    static constexpr IconGlyph sidebarExpand = IconGlyph::outline(0xF005);   // show the sidebar
    static constexpr IconGlyph repeatOnce = IconGlyph::outline(0xEB71);      // the loop icon
    static constexpr IconGlyph repeat = IconGlyph::outline(0xEB72);          // loop the whole
    static constexpr IconGlyph refresh = IconGlyph::outline(0xEB13);     // loop a segment; A-B edit
    static constexpr IconGlyph check = IconGlyph::outline(0xEA5E);       // checks; completed today
    static constexpr IconGlyph arrowRight = IconGlyph::outline(0xEA1F);  // A -> B
    static constexpr IconGlyph arrowDown = IconGlyph::outline(0xEA16);   // A over B
    static constexpr IconGlyph abLoop = IconGlyph::outline(0xEC36);      // the A-B picker
    static constexpr IconGlyph circle = IconGlyph::outline(0xEA6B);      // backup waiting
    static constexpr IconGlyph alertCircle = IconGlyph::outline(0xEA05); // attention; errors
    static constexpr IconGlyph circleCheck = IconGlyph::outline(0xEA67); // backup done; complete
    static constexpr IconGlyph circleMinus = IconGlyph::outline(0xEA68); // backup skipped
    static constexpr IconGlyph dots = IconGlyph::outline(0xEA95);        // "more", options
    static constexpr IconGlyph userCircle = IconGlyph::outline(0xEF68);  // account placeholder
    static constexpr IconGlyph logout = IconGlyph::outline(0xEBA8);      // log out
    static constexpr IconGlyph folder = IconGlyph::outline(0xEAAD);      // folder import
    static constexpr IconGlyph music = IconGlyph::outline(0xEAFC);       // an audio file
    static constexpr IconGlyph file = IconGlyph::outline(0xEAA4);        // any other file
    static constexpr IconGlyph photoOff = IconGlyph::outline(0xECF6);    // a thumbnail that failed
    static constexpr IconGlyph infoCircle = IconGlyph::outline(0xEAC5);  // speed-limit banner
    static constexpr IconGlyph sparkles = IconGlyph::outline(0xF6D7);    // "Translating...", "New"
    static constexpr IconGlyph chevronLeft = IconGlyph::outline(0xEA60); // back
    static constexpr IconGlyph chevronRight = IconGlyph::outline(0xEA61); // settings rows
    static constexpr IconGlyph search = IconGlyph::outline(0xEB1C);
    static constexpr IconGlyph close = IconGlyph::outline(0xEB55);      // clear a search
    static constexpr IconGlyph fileSearch = IconGlyph::outline(0xED5D); // no results
    // A podcast cover that failed to load.
    static constexpr IconGlyph podcast = IconGlyph::outline(0xF656);
    static constexpr IconGlyph cards = IconGlyph::outline(0xF510);         // review mark
    static constexpr IconGlyph textPlus = IconGlyph::outline(0xF2A5);      // exercise "cloze"
    static constexpr IconGlyph vocabulary = IconGlyph::outline(0xEF1E);    // definition match
    static constexpr IconGlyph listSearch = IconGlyph::outline(0xEEA9);    // sentence selection
    static constexpr IconGlyph filter = IconGlyph::outline(0x1014B);       // follows list filters
    static constexpr IconGlyph chevronUp = IconGlyph::outline(0xEA62);     // selector open
    static constexpr IconGlyph chevronDown = IconGlyph::outline(0xEA5F);   // selector closed
    static constexpr IconGlyph flame = IconGlyph::outline(0xEC2C);         // review streak
    static constexpr IconGlyph calendarStats = IconGlyph::outline(0xEE20); // week completed
    static constexpr IconGlyph clock = IconGlyph::outline(0xEA70);         // "Due Today"
    static constexpr IconGlyph externalLink = IconGlyph::outline(0xEA99);  // open the source
    static constexpr IconGlyph deviceMobile = IconGlyph::outline(0xEA8A);  // phones and tablets
    static constexpr IconGlyph brandAndroid = IconGlyph::outline(0xEC16);
    static constexpr IconGlyph brandGoogle = IconGlyph::outline(0xEC1F);   // "Sign in with Google"
    static constexpr IconGlyph brandWechat = IconGlyph::outline(0xF5F3);   // "Sign in with WeChat"
    static constexpr IconGlyph deviceLaptop = IconGlyph::outline(0xEB64);  // macOS
    static constexpr IconGlyph deviceDesktop = IconGlyph::outline(0xEA89); // Windows
    static constexpr IconGlyph devices = IconGlyph::outline(0xEB87);       // other devices
    static constexpr IconGlyph star = IconGlyph::outline(0xEB2E);          // "Set as Primary"
    static constexpr IconGlyph cameraSpark = IconGlyph::outline(0xFFBC);   // change the avatar
    static constexpr IconGlyph announcement = IconGlyph::outline(0xED61);  // server announcements
    static constexpr IconGlyph update = IconGlyph::outline(0xEA96);        // a newer version

    struct Entry
    {
        const char *name;
        IconGlyph glyph;
    };
    // Every glyph above with its name.
    static const QList<Entry> &all();
};

// The glyph that draws one of the bundled brand pictures, by the picture's asset path
// ("assets/images/icon/google.svg", "assets/images/icon/wechat.svg"); none for another path.
std::optional<IconGlyph> brandPictureGlyph(const QString &assetPath);

// The icon font at a pixel size (read from the resources on first use in a thread).
QRawFont iconRawFont(IconFont font, qreal pixelSize);
// Whether the glyph exists: its code point in its font, or its picture in the resources.
bool iconGlyphExists(const IconGlyph &glyph);

// Draws the glyph centred in `rect` in `color`, as large as the rect's shorter side.
void paintIcon(QPainter &painter, const QRectF &rect, const IconGlyph &glyph, const QColor &color);
// The glyph as a square pixmap of `size` logical pixels at a device pixel ratio.
QPixmap iconPixmap(const IconGlyph &glyph, int size, const QColor &color,
                   qreal devicePixelRatio = 1.0);

// One icon at a size (logical pixels), in a colour; the theme's text colour when none (and the
// disabled text colour while disabled).
class AppIcon : public QWidget
{
    Q_OBJECT

public:
    explicit AppIcon(IconGlyph glyph, int size = 24, std::optional<QColor> color = std::nullopt,
                     QWidget *parent = nullptr);

    void setGlyph(IconGlyph glyph);
    void setColor(std::optional<QColor> color);
    // The colour as a role of the theme in force at paint time (over a fixed colour).
    void setColorOf(std::function<QColor(const Theme &)> colorOf);
    void setIconSize(int size);
    const IconGlyph &glyph() const { return m_glyph; }
    int iconSize() const { return m_size; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    IconGlyph m_glyph;
    int m_size;
    std::optional<QColor> m_color;
    std::function<QColor(const Theme &)> m_colorOf;
};

} // namespace velmo
