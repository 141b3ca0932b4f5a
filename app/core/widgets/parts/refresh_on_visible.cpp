#include "core/widgets/parts/refresh_on_visible.h"

#include <QEvent>
#include <QVBoxLayout>

namespace velmo {

RefreshOnVisible::RefreshOnVisible(QWidget *child, std::function<void()> onVisible, Clock &clock,
                                   RefreshOnVisibleOptions options, QWidget *parent)
    : QWidget(parent)
    , m_onVisible(std::move(onVisible))
    , m_clock(clock)
    , m_options(std::move(options))
{
    setObjectName(m_options.key.isEmpty()
                      ? QStringLiteral("refresh_on_visible_%1").arg(quintptr(this), 0, 16)
                      : m_options.key);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (child)
        layout->addWidget(child);
    watchAncestors();
}

RefreshOnVisible::~RefreshOnVisible()
{
    m_pending.reset();
}

bool RefreshOnVisible::hasPendingCall() const
{
    return m_pending && m_pending->isActive();
}

double RefreshOnVisible::visibleFraction() const
{
    if (!isVisible() || width() <= 0 || height() <= 0)
        return 0;
    // The part's rectangle cut by every ancestor's, in the part's own coordinates.
    QRect visible = rect();
    QPoint offset;
    const QWidget *child = this;
    for (const QWidget *ancestor = parentWidget(); ancestor && !visible.isEmpty();
         ancestor = ancestor->parentWidget()) {
        offset += child->pos();
        visible &= ancestor->rect().translated(-offset);
        child = ancestor;
        if (ancestor->isWindow())
            break;
    }
    const double area = double(width()) * height();
    return visible.isEmpty() ? 0 : double(visible.width()) * visible.height() / area;
}

void RefreshOnVisible::watchAncestors()
{
    for (const QPointer<QWidget> &watched : std::as_const(m_watched)) {
        if (watched)
            watched->removeEventFilter(this);
    }
    m_watched.clear();
    for (QWidget *ancestor = parentWidget(); ancestor; ancestor = ancestor->parentWidget()) {
        ancestor->installEventFilter(this);
        m_watched.append(ancestor);
    }
}

bool RefreshOnVisible::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::ParentChange:
        watchAncestors();
        checkVisibility();
        break;
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::Move:
    case QEvent::Resize:
        checkVisibility();
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

bool RefreshOnVisible::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::Move:
    case QEvent::Resize:
        checkVisibility();
        break;
    case QEvent::ParentChange:
        watchAncestors();
        checkVisibility();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void RefreshOnVisible::checkVisibility()
{
    const bool visible = visibleFraction() >= m_options.visibleFraction;
    if (visible == m_visible)
        return;
    m_visible = visible;
    if (!visible) {
        m_pending.reset();
        return;
    }
    const bool first = !m_seenOnce;
    m_seenOnce = true;
    if (first && m_options.skipFirst)
        return;
    m_pending = m_clock.schedule(m_options.delay, [this] { fire(); });
}

void RefreshOnVisible::fire()
{
    m_pending.reset();
    if (!m_visible)
        return;
    const std::chrono::nanoseconds now = m_clock.monotonic();
    if (m_lastCall && now - *m_lastCall < m_options.minInterval)
        return;
    m_lastCall = now;
    if (auto onVisible = m_onVisible)
        onVisible();
}

} // namespace velmo
