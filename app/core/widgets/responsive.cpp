#include "core/widgets/responsive.h"

#include <QScreen>
#include <QStackedLayout>

#include <algorithm>

namespace velmo {

namespace {

bool isPhoneOrTabletPlatform(TargetPlatform platform)
{
    return platform == TargetPlatform::iOS || platform == TargetPlatform::android;
}

qreal shortestSide(QSizeF size)
{
    return std::min(size.width(), size.height());
}

} // namespace

bool Responsive::isDesktopPlatform(TargetPlatform platform)
{
    return platform == TargetPlatform::macOS || platform == TargetPlatform::windows ||
           platform == TargetPlatform::linuxDesktop;
}

bool Responsive::isTablet(TargetPlatform platform, QSizeF mediaSize)
{
    return isPhoneOrTabletPlatform(platform) && shortestSide(mediaSize) >= kTabletShortestSide;
}

bool Responsive::isMobile(TargetPlatform platform, QSizeF mediaSize)
{
    return isPhoneOrTabletPlatform(platform) && shortestSide(mediaSize) < kTabletShortestSide;
}

bool Responsive::isDesktop(const QWidget *context)
{
    return isDesktop(Theme::of(context).platform);
}

bool Responsive::isTablet(const QWidget *context)
{
    return isTablet(Theme::of(context).platform, mediaSize(context));
}

bool Responsive::isMobile(const QWidget *context)
{
    return isMobile(Theme::of(context).platform, mediaSize(context));
}

DeviceType deviceType(TargetPlatform platform, QSizeF mediaSize)
{
    if (Responsive::isDesktopPlatform(platform))
        return DeviceType::desktop;
    return shortestSide(mediaSize) >= Responsive::kTabletShortestSide ? DeviceType::tablet
                                                                      : DeviceType::mobile;
}

DeviceType deviceType(const QWidget *context)
{
    return deviceType(Theme::of(context).platform, mediaSize(context));
}

QSizeF mediaSize(const QWidget *context)
{
    if (!context)
        return {};
    return QSizeF(context->window()->size());
}

ResponsiveLayout::ResponsiveLayout(QWidget *mobile, QWidget *tablet, QWidget *desktop,
                                   QWidget *parent)
    : QWidget(parent)
    , m_stack(new QStackedLayout(this))
    , m_mobile(mobile)
    , m_tablet(tablet)
    , m_desktop(desktop)
{
    Q_ASSERT(mobile);
    setObjectName(QStringLiteral("ResponsiveLayout"));
    for (QWidget *part : {mobile, tablet, desktop}) {
        if (part)
            m_stack->addWidget(part);
    }
    choosePart();
}

DeviceType ResponsiveLayout::partFor(DeviceType device, bool hasTablet, bool hasDesktop)
{
    if (device == DeviceType::desktop && hasDesktop)
        return DeviceType::desktop;
    if (device != DeviceType::mobile && hasTablet)
        return DeviceType::tablet;
    return DeviceType::mobile;
}

QWidget *ResponsiveLayout::currentPart() const
{
    return m_stack->currentWidget();
}

void ResponsiveLayout::choosePart()
{
    switch (partFor(deviceType(this), !m_tablet.isNull(), !m_desktop.isNull())) {
    case DeviceType::desktop:
        m_stack->setCurrentWidget(m_desktop);
        return;
    case DeviceType::tablet:
        m_stack->setCurrentWidget(m_tablet);
        return;
    case DeviceType::mobile:
        m_stack->setCurrentWidget(m_mobile);
        return;
    }
}

void ResponsiveLayout::resizeEvent(QResizeEvent *event)
{
    choosePart();
    QWidget::resizeEvent(event);
}

void ResponsiveLayout::showEvent(QShowEvent *event)
{
    choosePart();
    QWidget::showEvent(event);
}

WindowControlsMedia WindowControlsMedia::of(const QWidget *context)
{
    WindowControlsMedia media;
    media.platform = Theme::of(context).platform;
    if (!context)
        return media;
    const QWidget *window = context->window();
    media.viewSize = QSizeF(window->size());
    media.devicePixelRatio = window->devicePixelRatioF();
    if (const QScreen *screen = window->screen())
        media.displayPhysicalSize = QSizeF(screen->size()) * screen->devicePixelRatio();
    return media;
}

qreal windowControlsLeadingInset(const WindowControlsMedia &media)
{
    if (media.platform != TargetPlatform::iOS || media.devicePixelRatio <= 0)
        return 0;
    const QSizeF display = media.displayPhysicalSize / media.devicePixelRatio;
    if (shortestSide(display) < Responsive::kTabletShortestSide)
        return 0;
    const bool windowed =
        media.viewSize.width() < display.width() - WindowControlsMedia::kWindowedMargin ||
        media.viewSize.height() < display.height() - WindowControlsMedia::kWindowedMargin;
    if (!windowed)
        return 0;
    const qreal leading = std::max(media.leftPadding, media.leftViewPadding);
    return leading < WindowControlsMedia::kControlsWidth
               ? WindowControlsMedia::kControlsWidth - leading
               : 0;
}

WindowControlsMedia avoidingWindowControls(WindowControlsMedia media, qreal inset)
{
    media.leftPadding += inset;
    media.leftViewPadding = std::max(media.leftViewPadding, media.leftPadding);
    return media;
}

QWidget *appBarAvoidingWindowControls(QWidget *appBar)
{
    if (!appBar)
        return appBar;
    const qreal inset = windowControlsLeadingInset(WindowControlsMedia::of(appBar));
    if (inset <= 0)
        return appBar;
    QMargins margins = appBar->contentsMargins();
    margins.setLeft(margins.left() + qRound(inset));
    appBar->setContentsMargins(margins);
    return appBar;
}

QWidget *withWindowControlsToolbarInset(QWidget *scrollView)
{
    return appBarAvoidingWindowControls(scrollView);
}

} // namespace velmo
