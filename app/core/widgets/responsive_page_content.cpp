#include "core/widgets/responsive_page_content.h"

#include <QScrollArea>
#include <QVBoxLayout>
#include <QWidgetItem>

#include <algorithm>
#include <utility>

namespace velmo {

namespace {

constexpr int kListTopPadding = 20;
constexpr int kListBottomPadding = 32;
constexpr int kListSidePadding = 16;
constexpr int kListMaxWidth = 720;

ResponsivePageOptions listOptions(int topPadding)
{
    ResponsivePageOptions options;
    options.topPadding = topPadding;
    options.bottomPadding = kListBottomPadding;
    options.compactPadding = kListSidePadding;
    options.mediumPadding = kListSidePadding;
    options.widePadding = kListSidePadding;
    options.maxWidth = kListMaxWidth;
    options.keepBottomSafeArea = true;
    return options;
}

// A frameless scroll area over a column of `widgets`, `spacing` apart, on the page's background.
QScrollArea *scrollingColumn(const QList<QWidget *> &widgets, int spacing)
{
    auto *column = new QWidget;
    column->setObjectName(QStringLiteral("ResponsivePageColumn"));
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    for (QWidget *widget : widgets)
        layout->addWidget(widget);
    layout->addStretch();

    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("ResponsivePageScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    column->setAutoFillBackground(false);
    scroll->setWidget(column);
    return scroll;
}

} // namespace

int ResponsivePageOptions::horizontalPaddingFor(int availableWidth) const
{
    if (availableWidth >= kWideWidth)
        return widePadding;
    if (availableWidth >= kMediumWidth)
        return mediumPadding;
    return compactPadding;
}

QRect ResponsivePageOptions::contentRect(const QRect &available, int contentHeight) const
{
    const int side = horizontalPaddingFor(available.width());
    const int room = std::max(0, available.width() - 2 * side);
    const int width = std::min(room, maxWidth);
    const int height = std::max(0, available.height() - topPadding - bottomPadding);
    return QRect(available.left() + side + (room - width) / 2, available.top() + topPadding, width,
                 contentHeight < 0 ? height : std::min(contentHeight, height));
}

ResponsivePageLayout::ResponsivePageLayout(ResponsivePageOptions options, QWidget *parent)
    : QLayout(parent)
    , m_options(options)
{
    setContentsMargins(0, 0, 0, 0);
}

ResponsivePageLayout::~ResponsivePageLayout()
{
    delete m_item;
}

void ResponsivePageLayout::addItem(QLayoutItem *item)
{
    Q_ASSERT_X(!m_item, "ResponsivePageLayout", "the page body lays out one widget");
    delete m_item;
    m_item = item;
}

QLayoutItem *ResponsivePageLayout::itemAt(int index) const
{
    return index == 0 ? m_item : nullptr;
}

QLayoutItem *ResponsivePageLayout::takeAt(int index)
{
    if (index != 0 || !m_item)
        return nullptr;
    return std::exchange(m_item, nullptr);
}

int ResponsivePageLayout::count() const
{
    return m_item ? 1 : 0;
}

QSize ResponsivePageLayout::withPadding(QSize content) const
{
    const int side = m_options.horizontalPaddingFor(content.width());
    return QSize(std::min(content.width(), m_options.maxWidth) + 2 * side,
                 content.height() + m_options.topPadding + m_options.bottomPadding);
}

QSize ResponsivePageLayout::sizeHint() const
{
    return withPadding(m_item ? m_item->sizeHint() : QSize(0, 0));
}

QSize ResponsivePageLayout::minimumSize() const
{
    return withPadding(m_item ? m_item->minimumSize() : QSize(0, 0));
}

void ResponsivePageLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    if (!m_item)
        return;
    // Content that grows vertically (a list, a scroll view) takes the whole height; other
    // content its own height at the width it gets.
    const QRect full = m_options.contentRect(rect);
    int height = -1;
    if (!(m_item->expandingDirections() & Qt::Vertical)) {
        height = m_item->hasHeightForWidth() ? m_item->heightForWidth(full.width())
                                             : m_item->sizeHint().height();
    }
    m_item->setGeometry(m_options.contentRect(rect, height));
}

ResponsivePageContent::ResponsivePageContent(QWidget *child, ResponsivePageOptions options,
                                             QWidget *parent)
    : QWidget(parent)
    , m_child(child)
    , m_layout(new ResponsivePageLayout(options, this))
{
    setObjectName(QStringLiteral("ResponsivePageContent"));
    if (child)
        m_layout->addWidget(child);
}

ResponsivePageContent *ResponsivePageContent::list(const QList<QWidget *> &children,
                                                   QWidget *parent)
{
    return new ResponsivePageContent(scrollingColumn(children, 0), listOptions(kListTopPadding),
                                     parent);
}

ResponsivePageSectionList::ResponsivePageSectionList(const QList<QWidget *> &sections,
                                                     int topPadding, QWidget *parent)
    : ResponsivePageContent(scrollingColumn(sections, kSectionGap), listOptions(topPadding), parent)
{
    setObjectName(QStringLiteral("ResponsivePageSectionList"));
}

} // namespace velmo
