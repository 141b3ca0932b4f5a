#pragma once

// Card surfaces: SurfaceCard around one child, and ListContainer, a card of rows.

#include <QColor>
#include <QList>
#include <QMargins>
#include <QPointer>
#include <QWidget>

#include <optional>

class QVBoxLayout;

namespace velmo {

enum class SurfaceCardLevel { card, elevated };

struct BorderSide
{
    QColor color;
    qreal width = 1;
};

struct SurfaceCardMetrics
{
    static constexpr QMargins kPadding{16, 16, 16, 16};
    static constexpr qreal kRadius = 12;
};

struct ListContainerMetrics
{
    static constexpr QMargins kPadding{16, 16, 16, 16};
    static constexpr qreal kRadius = 16;
};

struct SurfaceCardOptions
{
    SurfaceCardLevel level = SurfaceCardLevel::card;
    // The level's colour when none.
    std::optional<QColor> color = std::nullopt;
    // The theme's card outline (dark theme only) when none.
    std::optional<BorderSide> border = std::nullopt;
    QMargins padding = SurfaceCardMetrics::kPadding;
    qreal radius = SurfaceCardMetrics::kRadius;
    std::optional<int> width = std::nullopt;
    std::optional<int> height = std::nullopt;
    // Space around the card.
    QMargins margin = {};
    // Whether the child is clipped to the rounded shape.
    bool clip = false;
};

class SurfaceCard : public QWidget
{
    Q_OBJECT

public:
    explicit SurfaceCard(QWidget *child = nullptr, SurfaceCardOptions options = {},
                         QWidget *parent = nullptr);

    void setChild(QWidget *child);
    QWidget *child() const { return m_child; }
    const SurfaceCardOptions &options() const { return m_options; }
    void setOptions(SurfaceCardOptions options);

    // The card's fill for the theme in force.
    QColor fillColor() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void applyOptions();

    SurfaceCardOptions m_options;
    QPointer<QWidget> m_child;
    QVBoxLayout *m_layout;
};

// A card with 16 of room inside and corners of 16, its rows in a column `spacing` apart.
class ListContainer : public SurfaceCard
{
    Q_OBJECT

public:
    explicit ListContainer(const QList<QWidget *> &children = {}, int spacing = 0,
                           QWidget *parent = nullptr);

    void addRow(QWidget *row);
    QVBoxLayout *rows() const { return m_rows; }

private:
    QVBoxLayout *m_rows;
};

} // namespace velmo
