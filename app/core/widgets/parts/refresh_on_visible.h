#pragma once

// Calls back when its child comes into view: once at least `visibleFraction` of it has stayed
// visible for `delay` after having been less visible. Not for the first appearance with
// skipFirst; not again within `minInterval` of the last call. Dropping below the fraction, or
// the part going away, cancels a pending call. Timing runs on the injected clock.
//
// Visibility is the share of the part's area not cut away by its ancestors (a scroll view
// scrolled past it, a hidden page); it is looked at again whenever the part or an ancestor is
// shown, hidden, moved or resized, and on checkVisibility().

#include "core/time/clock.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace velmo {

struct RefreshOnVisibleOptions
{
    double visibleFraction = 0.95;
    std::chrono::milliseconds delay{300};
    std::chrono::seconds minInterval{1};
    bool skipFirst = false;
    // The part's object name; "refresh_on_visible_" and a number of the part when empty.
    QString key = {};
};

class RefreshOnVisible : public QWidget
{
    Q_OBJECT

public:
    RefreshOnVisible(QWidget *child, std::function<void()> onVisible, Clock &clock,
                     RefreshOnVisibleOptions options = {}, QWidget *parent = nullptr);
    ~RefreshOnVisible() override;

    // The visible share of the part now, 0 to 1.
    double visibleFraction() const;
    // Looks at the visibility again.
    void checkVisibility();
    bool hasPendingCall() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool event(QEvent *event) override;

private:
    void watchAncestors();
    void fire();

    std::function<void()> m_onVisible;
    Clock &m_clock;
    RefreshOnVisibleOptions m_options;
    QList<QPointer<QWidget>> m_watched;
    std::unique_ptr<ScheduledTimer> m_pending;
    std::optional<std::chrono::nanoseconds> m_lastCall;
    bool m_visible = false;
    bool m_seenOnce = false;
};

} // namespace velmo
