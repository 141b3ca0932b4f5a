#pragma once

// What kind of device a screen runs on, and the parts that lay a page out by it. The layout
// class comes from the theme's target platform and the media size (the size of the window the
// screen is in): on the desktop platforms every answer is the desktop's; phones and tablets are
// told apart by the shortest side of the media size.

#include "core/widgets/theme/theme.h"

#include <QPointer>
#include <QSizeF>
#include <QWidget>

class QStackedLayout;

namespace velmo {

enum class DeviceType { mobile, tablet, desktop };

struct Responsive
{
    // Shortest side of the media size from which a phone or tablet platform is a tablet.
    static constexpr qreal kTabletShortestSide = 600;

    static bool isDesktopPlatform(TargetPlatform platform);

    static bool isDesktop(TargetPlatform platform) { return isDesktopPlatform(platform); }
    // iOS or Android with a shortest side of at least 600.
    static bool isTablet(TargetPlatform platform, QSizeF mediaSize);
    // iOS or Android with a shortest side below 600; false on every other platform.
    static bool isMobile(TargetPlatform platform, QSizeF mediaSize);

    // The same for a widget: the platform of its theme, the size of its window.
    static bool isDesktop(const QWidget *context);
    static bool isTablet(const QWidget *context);
    static bool isMobile(const QWidget *context);
};

// Desktop on the desktop platforms; otherwise tablet from a shortest side of 600, else mobile.
DeviceType deviceType(TargetPlatform platform, QSizeF mediaSize);
DeviceType deviceType(const QWidget *context);

// The media size of a widget: the size of its window.
QSizeF mediaSize(const QWidget *context);

// Shows one of up to three alternative parts by the layout class: the desktop shows the desktop
// part, else the tablet part, else the mobile part; a tablet shows the tablet part, else the
// mobile part; a phone the mobile part. Chosen again whenever it is laid out.
class ResponsiveLayout : public QWidget
{
    Q_OBJECT

public:
    // The layout takes the parts; `tablet` and `desktop` may be null.
    explicit ResponsiveLayout(QWidget *mobile, QWidget *tablet = nullptr,
                              QWidget *desktop = nullptr, QWidget *parent = nullptr);

    // The part for a layout class, among the parts given.
    static DeviceType partFor(DeviceType device, bool hasTablet, bool hasDesktop);

    QWidget *currentPart() const;
    // Chooses the part again for the current layout class.
    void choosePart();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QStackedLayout *m_stack;
    QPointer<QWidget> m_mobile;
    QPointer<QWidget> m_tablet;
    QPointer<QWidget> m_desktop;
};

// Keeping a top bar clear of the system's window controls, which some platforms draw inside the
// application's area at the leading edge (a windowed iPad app). On the desktop nothing changes.
struct WindowControlsMedia
{
    TargetPlatform platform = hostTargetPlatform();
    qreal devicePixelRatio = 1;
    // The display's size in physical pixels, and the view's logical size.
    QSizeF displayPhysicalSize;
    QSizeF viewSize;
    // The leading (left) values of the media padding and the media view padding.
    qreal leftPadding = 0;
    qreal leftViewPadding = 0;

    static constexpr qreal kControlsWidth = 80;
    // A view at least this much narrower or shorter than its display is windowed.
    static constexpr qreal kWindowedMargin = 16;

    // The media of a widget's window: no padding, the window's screen as the display.
    static WindowControlsMedia of(const QWidget *context);
};

// The extra leading space a top bar needs, in logical pixels: 80 less the larger leading padding
// when the controls must be avoided (iOS, a positive pixel ratio, a display whose shortest side is
// at least 600, a windowed view), else 0.
qreal windowControlsLeadingInset(const WindowControlsMedia &media);
// The media as the wrappers pass it on: the inset added to the leading padding, and the leading
// view padding at least the new padding.
WindowControlsMedia avoidingWindowControls(WindowControlsMedia media, qreal inset);

// The top bar itself, its leading content moved right by the inset of its window when there is
// one (a wider left contents margin).
QWidget *appBarAvoidingWindowControls(QWidget *appBar);
// Likewise for a scroll view whose toolbar sits at its top.
QWidget *withWindowControlsToolbarInset(QWidget *scrollView);

} // namespace velmo
