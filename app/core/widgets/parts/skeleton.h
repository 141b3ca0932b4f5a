#pragma once

// The placeholder a screen draws while its data loads: over its content, every line of text
// becomes a rounded bone (corner radius half the bone's height) in the theme's placeholder colour,
// which follows the theme's brightness. When loading ends, the bones fade into the real content
// over 300 ms, linearly.
//
//     auto *skeleton = new Skeleton(listOfCards);
//     skeleton->setLoading(true);     // while the fetch runs
//     ...
//     skeleton->setLoading(false);    // the cards show through as the bones fade

#include <QList>
#include <QRectF>
#include <QWidget>

class QVariantAnimation;

namespace velmo {

struct Theme;

struct SkeletonMetrics
{
    static constexpr int kSwitchDurationMs = 300;
    // A bone's height as a share of its text line's height.
    static constexpr qreal kBoneHeightFactor = 0.8;
};

class Skeleton : public QWidget
{
    Q_OBJECT

public:
    // Takes `content`.
    explicit Skeleton(QWidget *content, QWidget *parent = nullptr);

    QWidget *content() const { return m_content; }
    bool isLoading() const { return m_loading; }
    void setLoading(bool loading);

    // The bones drawn now, in this widget's coordinates: one per line of every shown text of the
    // content.
    QList<QRectF> bones() const;
    // How strongly the bones cover the content: 1 while loading, falling to 0 as it ends.
    qreal coverage() const;
    QVariantAnimation *switchAnimation() const { return m_switch; }
    // The bones' colour in `theme`.
    static QColor boneColor(const Theme &theme);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    class Cover;

    QWidget *m_content;
    Cover *m_cover;
    QVariantAnimation *m_switch;
    bool m_loading = false;
};

} // namespace velmo
