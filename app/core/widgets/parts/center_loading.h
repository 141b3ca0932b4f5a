#pragma once

// A loading animation centred in the space it is given: a turning arc in the primary colour.
// It turns only while shown.

#include <QWidget>

class QVariantAnimation;

namespace velmo {

struct CenterLoadingMetrics
{
    static constexpr int kIndicatorSize = 32;
    static constexpr qreal kStrokeWidth = 3;
    // The arc's length in degrees and one turn's duration.
    static constexpr int kArcDegrees = 270;
    static constexpr int kTurnMs = 1000;
};

class CenterLoading : public QWidget
{
    Q_OBJECT

public:
    explicit CenterLoading(QWidget *parent = nullptr);

    QSize sizeHint() const override;
    bool isAnimating() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QVariantAnimation *m_turn;
};

} // namespace velmo
