#pragma once

// A layout that places its items in rows from the leading edge, starting a new row (a "run")
// when the next item does not fit; `spacing` apart within a row, `runSpacing` between rows.

#include <QLayout>
#include <QList>

namespace velmo {

class FlowLayout : public QLayout
{
public:
    explicit FlowLayout(QWidget *parent = nullptr, int spacing = 0, int runSpacing = 0);
    ~FlowLayout() override;

    void setRunSpacing(int spacing);
    int runSpacing() const { return m_runSpacing; }
    int itemSpacing() const { return m_spacing; }
    void setItemSpacing(int spacing);

    void addItem(QLayoutItem *item) override;
    int count() const override { return int(m_items.size()); }
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect &rect) override;

private:
    int place(const QRect &rect, bool apply) const;

    QList<QLayoutItem *> m_items;
    int m_spacing;
    int m_runSpacing;
};

} // namespace velmo
