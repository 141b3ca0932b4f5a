#pragma once

// The standard page body: the content at the top centre, at most a maximum width wide, with side
// padding that grows with the available width (compact below 720, medium from 720, wide from
// 1120) and fixed padding above and below.

#include <QLayout>
#include <QList>
#include <QPointer>
#include <QWidget>

namespace velmo {

struct ResponsivePageOptions
{
    // Available widths from which the medium and the wide side padding apply.
    static constexpr int kMediumWidth = 720;
    static constexpr int kWideWidth = 1120;

    int topPadding = 0;
    int bottomPadding = 0;
    int compactPadding = 16;
    int mediumPadding = 16;
    int widePadding = 16;
    int maxWidth = 720;
    // Whether the content avoids the system's insets at the bottom. The desktop has none.
    bool keepBottomSafeArea = true;

    // The side padding for an available width.
    int horizontalPaddingFor(int availableWidth) const;
    // Where the content goes in `available`: inside the paddings, at the top centre, as wide as
    // the space allows up to the maximum width, and `contentHeight` high within the space (a
    // negative height takes all of it).
    QRect contentRect(const QRect &available, int contentHeight = -1) const;
};

// Lays one widget out as the page body (ResponsivePageContent's layout).
class ResponsivePageLayout final : public QLayout
{
    Q_OBJECT

public:
    explicit ResponsivePageLayout(ResponsivePageOptions options, QWidget *parent = nullptr);
    ~ResponsivePageLayout() override;

    const ResponsivePageOptions &options() const { return m_options; }

    void addItem(QLayoutItem *item) override;
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    int count() const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect &rect) override;

private:
    QSize withPadding(QSize content) const;

    ResponsivePageOptions m_options;
    QLayoutItem *m_item = nullptr;
};

class ResponsivePageContent : public QWidget
{
    Q_OBJECT

public:
    // The page body around `child`, which it takes.
    ResponsivePageContent(QWidget *child, ResponsivePageOptions options, QWidget *parent = nullptr);

    // A vertically scrolling list of `children` without padding of its own: 20 above, 32 below,
    // 16 at the sides at every width, at most 720 wide.
    static ResponsivePageContent *list(const QList<QWidget *> &children, QWidget *parent = nullptr);

    QWidget *child() const { return m_child; }
    const ResponsivePageOptions &options() const { return m_layout->options(); }

private:
    QPointer<QWidget> m_child;
    ResponsivePageLayout *m_layout;
};

// A vertically scrolling column of page sections, each as wide as the content, with a gap of 16
// between two sections: the given padding above, 32 below, 16 at the sides, at most 720 wide.
class ResponsivePageSectionList : public ResponsivePageContent
{
    Q_OBJECT

public:
    static constexpr int kSectionGap = 16;

    explicit ResponsivePageSectionList(const QList<QWidget *> &sections, int topPadding,
                                       QWidget *parent = nullptr);
};

} // namespace velmo
