// Layout classes by platform and media size, the part a responsive layout shows, the page body's
// padding and width, the section list's gaps, and the window-controls inset.

#include "core/widgets/responsive.h"
#include "core/widgets/responsive_page_content.h"
#include "core/widgets/theme/app_style.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QScrollArea>
#include <QTest>

namespace velmo {
namespace {

const char *name(DeviceType type)
{
    switch (type) {
    case DeviceType::mobile:
        return "mobile";
    case DeviceType::tablet:
        return "tablet";
    case DeviceType::desktop:
        return "desktop";
    }
    return "?";
}

TEST(Responsive, LayoutClassesFollowThePlatformAndTheShortestSide)
{
    struct Case
    {
        TargetPlatform platform;
        QSizeF size;
        bool desktop;
        bool tablet;
        bool mobile;
        DeviceType type;
    };
    using P = TargetPlatform;
    using D = DeviceType;
    // clang-format off
    const Case cases[] = {
        {P::windows, {1280, 720}, true,  false, false, D::desktop},
        {P::windows, {400, 300},  true,  false, false, D::desktop},
        {P::linuxDesktop, {599, 900},  true,  false, false, D::desktop},
        {P::macOS,   {1440, 900}, true,  false, false, D::desktop},
        {P::android, {599, 900},  false, false, true,  D::mobile},
        {P::android, {600, 900},  false, true,  false, D::tablet},
        {P::iOS,     {900, 599},  false, false, true,  D::mobile},
        {P::iOS,     {1024, 768}, false, true,  false, D::tablet},
        // Neither a phone nor a tablet platform, yet laid out by its size.
        {P::fuchsia, {599, 900},  false, false, false, D::mobile},
        {P::fuchsia, {600, 900},  false, false, false, D::tablet},
    };
    // clang-format on
    for (const Case &test : cases) {
        SCOPED_TRACE(::testing::Message() << int(test.platform) << " " << test.size.width() << "x"
                                          << test.size.height());
        EXPECT_EQ(Responsive::isDesktop(test.platform), test.desktop);
        EXPECT_EQ(Responsive::isTablet(test.platform, test.size), test.tablet);
        EXPECT_EQ(Responsive::isMobile(test.platform, test.size), test.mobile);
        EXPECT_STREQ(name(deviceType(test.platform, test.size)), name(test.type));
    }
}

TEST(Responsive, TheLayoutShowsThePartOfItsClassElseTheNextSmaller)
{
    struct Case
    {
        DeviceType device;
        bool hasTablet;
        bool hasDesktop;
        DeviceType shown;
    };
    using D = DeviceType;
    const Case cases[] = {
        {D::desktop, true, true, D::desktop},  {D::desktop, true, false, D::tablet},
        {D::desktop, false, false, D::mobile}, {D::desktop, false, true, D::desktop},
        {D::tablet, true, true, D::tablet},    {D::tablet, false, true, D::mobile},
        {D::mobile, true, true, D::mobile},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(::testing::Message() << name(test.device) << " tablet " << test.hasTablet
                                          << " desktop " << test.hasDesktop);
        EXPECT_STREQ(name(ResponsiveLayout::partFor(test.device, test.hasTablet, test.hasDesktop)),
                     name(test.shown));
    }
}

TEST(Responsive, AWidgetIsLaidOutByItsThemesPlatformAndItsWindowsSize)
{
    QWidget window;
    window.resize(1280, 720);
    auto *mobile = new QLabel(QStringLiteral("mobile"));
    auto *tablet = new QLabel(QStringLiteral("tablet"));
    auto *layout = new ResponsiveLayout(mobile, tablet, nullptr, &window);
    // The desktop: no desktop part, so the tablet part.
    layout->choosePart();
    EXPECT_TRUE(Responsive::isDesktop(layout));
    EXPECT_EQ(layout->currentPart(), tablet);

    Theme android = Theme::light();
    android.platform = TargetPlatform::android;
    applyTheme(window, android);
    window.resize(599, 900);
    layout->choosePart();
    EXPECT_TRUE(Responsive::isMobile(layout));
    EXPECT_EQ(layout->currentPart(), mobile);
    window.resize(600, 900);
    layout->choosePart();
    EXPECT_STREQ(name(deviceType(layout)), "tablet");
    EXPECT_EQ(layout->currentPart(), tablet);
}

TEST(ResponsivePageContent, TheSidePaddingGrowsWithTheAvailableWidth)
{
    ResponsivePageOptions options;
    options.compactPadding = 16;
    options.mediumPadding = 24;
    options.widePadding = 32;
    const std::pair<int, int> cases[] = {{0, 16},    {719, 16},  {720, 24},
                                         {1119, 24}, {1120, 32}, {2000, 32}};
    for (const auto &[width, padding] : cases) {
        SCOPED_TRACE(width);
        EXPECT_EQ(options.horizontalPaddingFor(width), padding);
    }
}

TEST(ResponsivePageContent, ContentFillsTheRoomUpToItsMaximumWidthAtTheTopCentre)
{
    ResponsivePageOptions options;
    options.topPadding = 20;
    options.bottomPadding = 32;
    options.compactPadding = 16;
    options.mediumPadding = 24;
    options.widePadding = 32;
    options.maxWidth = 720;
    struct Case
    {
        QSize page;
        QRect content;
    };
    const Case cases[] = {
        // Narrower than the maximum: the whole width between the paddings.
        {{600, 400}, {16, 20, 568, 348}},
        {{760, 400}, {24, 20, 712, 348}},
        // Wider: the maximum width, centred.
        {{1000, 800}, {140, 20, 720, 748}},
        {{1400, 800}, {340, 20, 720, 748}},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.page.width());
        auto *child = new QWidget;
        child->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        ResponsivePageContent page(child, options);
        page.resize(test.page);
        page.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
        EXPECT_EQ(child->geometry(), test.content);
    }

    // Content that keeps its height stays at the top.
    auto *label = new QLabel(QStringLiteral("A short line"));
    ResponsivePageContent page(label, options);
    page.resize(1000, 800);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    EXPECT_EQ(label->geometry().topLeft(), QPoint(140, 20));
    EXPECT_EQ(label->width(), 720);
    EXPECT_LT(label->height(), 748);
}

TEST(ResponsivePageContent, SectionsAreSixteenApartWithNoGapBeforeTheFirstOrAfterTheLast)
{
    for (const int count : {1, 3}) {
        SCOPED_TRACE(count);
        QList<QWidget *> sections;
        for (int i = 0; i < count; ++i) {
            auto *section = new QWidget;
            section->setFixedHeight(40);
            sections.append(section);
        }
        ResponsivePageSectionList list(sections, 12);
        list.resize(1000, 800);
        list.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
        EXPECT_EQ(list.child()->geometry(), QRect(140, 12, 720, 800 - 12 - 32));
        EXPECT_EQ(sections.first()->y(), 0);
        for (int i = 0; i < count; ++i) {
            EXPECT_EQ(sections[i]->width(), 720);
            if (i > 0) {
                EXPECT_EQ(sections[i]->y() - sections[i - 1]->geometry().bottom() - 1, 16);
            }
        }
    }

    auto *first = new QLabel(QStringLiteral("first"));
    ResponsivePageContent *list = ResponsivePageContent::list({first});
    const ResponsivePageOptions &options = list->options();
    EXPECT_EQ(options.topPadding, 20);
    EXPECT_EQ(options.bottomPadding, 32);
    EXPECT_EQ(options.horizontalPaddingFor(500), 16);
    EXPECT_EQ(options.horizontalPaddingFor(1500), 16);
    EXPECT_EQ(options.maxWidth, 720);
    EXPECT_TRUE(options.keepBottomSafeArea);
    EXPECT_NE(qobject_cast<QScrollArea *>(list->child()), nullptr);
    delete list;
}

TEST(WindowControls, AWindowedIPadViewMovesItsTopBarClearOfTheControls)
{
    // A 1024 x 1366 iPad at a pixel ratio of 2.
    WindowControlsMedia windowed;
    windowed.platform = TargetPlatform::iOS;
    windowed.devicePixelRatio = 2;
    windowed.displayPhysicalSize = QSizeF(2048, 2732);
    windowed.viewSize = QSizeF(700, 1366);

    struct Case
    {
        const char *name;
        WindowControlsMedia media;
        qreal leftPadding;
        qreal inset;
    };
    WindowControlsMedia fullScreen = windowed;
    fullScreen.viewSize = QSizeF(1024, 1366);
    WindowControlsMedia nearlyFull = windowed;
    nearlyFull.viewSize = QSizeF(1009, 1351);
    WindowControlsMedia shorter = fullScreen;
    shorter.viewSize = QSizeF(1024, 1349);
    WindowControlsMedia phone = windowed;
    phone.displayPhysicalSize = QSizeF(1170, 2532);
    phone.devicePixelRatio = 3;
    phone.viewSize = QSizeF(300, 844);
    WindowControlsMedia noRatio = windowed;
    noRatio.devicePixelRatio = 0;
    WindowControlsMedia desktop = windowed;
    desktop.platform = TargetPlatform::windows;
    WindowControlsMedia android = windowed;
    android.platform = TargetPlatform::android;
    const Case cases[] = {
        {"windowed, no leading padding", windowed, 0, 80},
        {"windowed, leading padding 30", windowed, 30, 50},
        {"windowed, leading padding 90", windowed, 90, 0},
        {"full screen", fullScreen, 0, 0},
        {"15 narrower and shorter than the display", nearlyFull, 0, 0},
        {"17 shorter than the display", shorter, 0, 80},
        {"a phone's display", phone, 0, 0},
        {"no pixel ratio", noRatio, 0, 0},
        {"Windows", desktop, 0, 0},
        {"Android", android, 0, 0},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        WindowControlsMedia media = test.media;
        media.leftPadding = test.leftPadding;
        const qreal inset = windowControlsLeadingInset(media);
        EXPECT_EQ(inset, test.inset);
        const WindowControlsMedia moved = avoidingWindowControls(media, inset);
        EXPECT_EQ(moved.leftPadding, test.leftPadding + test.inset);
        EXPECT_EQ(moved.leftViewPadding, moved.leftPadding);
    }

    // The view padding counts as much as the padding; a wider view padding is kept.
    WindowControlsMedia viewPadded = windowed;
    viewPadded.leftViewPadding = 100;
    EXPECT_EQ(windowControlsLeadingInset(viewPadded), 0);
    EXPECT_EQ(avoidingWindowControls(viewPadded, 0).leftViewPadding, 100);

    // On this desktop the wrappers change nothing.
    QWidget bar;
    bar.setContentsMargins(4, 0, 4, 0);
    EXPECT_EQ(appBarAvoidingWindowControls(&bar), &bar);
    EXPECT_EQ(withWindowControlsToolbarInset(&bar), &bar);
    EXPECT_EQ(bar.contentsMargins(), QMargins(4, 0, 4, 0));
}

} // namespace
} // namespace velmo
