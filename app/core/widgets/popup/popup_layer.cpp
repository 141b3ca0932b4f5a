#include "core/widgets/popup/popup_layer.h"

#include "core/widgets/theme/theme.h"
#include "core/widgets/toast/toast_host.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <utility>

namespace velmo {

namespace {

// The frame of a popup: takes every press inside it, so that only presses beside it reach the
// barrier.
class PopupFrame : public QWidget
{
public:
    explicit PopupFrame(QWidget *parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("PopupFrame"));
    }

protected:
    void mousePressEvent(QMouseEvent *event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent *event) override { event->accept(); }
};

QRect centredPlacement(const QRect &available, QWidget &frame)
{
    QSize size = frame.sizeHint().boundedTo(available.size());
    if (frame.hasHeightForWidth())
        size.setHeight(std::min(frame.heightForWidth(size.width()), available.height()));
    size = size.expandedTo(frame.minimumSizeHint().boundedTo(available.size()));
    const QPoint origin(available.x() + (available.width() - size.width()) / 2,
                        available.y() + (available.height() - size.height()) / 2);
    return QRect(origin, size);
}

} // namespace

// Route.

PopupRoute::PopupRoute(PopupLayer &layer, QWidget *content, PopupOptions options,
                       PopupCompletion completion)
    : QWidget(&layer)
    , m_layer(layer)
    , m_options(std::move(options))
    , m_frame(new PopupFrame(this))
    , m_content(content)
    , m_completion(std::move(completion))
{
    setObjectName(QStringLiteral("PopupRoute"));
    setFocusPolicy(Qt::StrongFocus);
    auto *layout = new QVBoxLayout(m_frame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (content)
        layout->addWidget(content);
    m_frame->installEventFilter(this);
}

bool PopupRoute::isTop() const
{
    return m_layer.top() == this;
}

bool PopupRoute::complete(PopupResult value)
{
    if (m_completed)
        return false;
    m_completed = true;
    m_layer.finish(this, std::move(value));
    return true;
}

void PopupRoute::relayout()
{
    const QRect available = rect();
    m_frame->setGeometry(m_options.placement ? m_options.placement(available, *m_frame)
                                             : centredPlacement(available, *m_frame));
}

PopupRoute *PopupRoute::of(const QWidget *widget)
{
    for (const QWidget *current = widget; current; current = current->parentWidget()) {
        if (auto *route = qobject_cast<PopupRoute *>(const_cast<QWidget *>(current)))
            return route;
    }
    return nullptr;
}

void PopupRoute::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QColor barrier = Theme::of(this).colors.scrim;
    barrier.setAlphaF(float(PopupMetrics::kBarrierOpacity));
    painter.fillRect(rect(), barrier);
}

void PopupRoute::resizeEvent(QResizeEvent *event)
{
    relayout();
    QWidget::resizeEvent(event);
}

void PopupRoute::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    if (m_options.barrierDismissible && !m_frame->geometry().contains(event->position().toPoint()))
        complete(std::nullopt);
}

void PopupRoute::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && isTop()) {
        event->accept();
        if (m_options.barrierDismissible)
            complete(std::nullopt);
        return;
    }
    QWidget::keyPressEvent(event);
}

bool PopupRoute::eventFilter(QObject *watched, QEvent *event)
{
    // The content asked for another size: place the frame again.
    if (watched == m_frame && event->type() == QEvent::LayoutRequest && !m_completed)
        relayout();
    return QWidget::eventFilter(watched, event);
}

// Layer.

PopupLayer::PopupLayer(QWidget &window)
    : QWidget(&window)
    , m_window(&window)
{
    setObjectName(QStringLiteral("PopupLayer"));
    setGeometry(window.rect());
    hide();
    window.installEventFilter(this);
}

PopupLayer::~PopupLayer()
{
    // The window goes: every popup still open ends dismissed.
    const QList<QPointer<PopupRoute>> routes = m_routes;
    m_routes.clear();
    for (const QPointer<PopupRoute> &route : routes) {
        if (!route || route->m_completed)
            continue;
        route->m_completed = true;
        if (m_hooks.closed)
            m_hooks.closed(route->m_id);
        if (PopupCompletion completion = std::exchange(route->m_completion, {}))
            completion(std::nullopt);
    }
}

PopupLayer *PopupLayer::find(const QWidget *widget)
{
    if (!widget)
        return nullptr;
    return widget->window()->findChild<PopupLayer *>(QString(), Qt::FindDirectChildrenOnly);
}

PopupLayer *PopupLayer::of(const QWidget *widget)
{
    if (!widget)
        return nullptr;
    if (PopupLayer *layer = find(widget))
        return layer;
    return new PopupLayer(*widget->window());
}

PopupRoute *PopupLayer::open(QWidget *content, PopupOptions options, PopupCompletion completion)
{
    auto *route = new PopupRoute(*this, content, std::move(options), std::move(completion));
    route->m_id = m_hooks.opened
                      ? m_hooks.opened(route->m_options.name, route->m_options.navigatorHint)
                      : m_nextId++;
    m_routes.append(route);
    setGeometry(m_window->rect());
    route->setGeometry(rect());
    show();
    route->show();
    route->raise();
    route->relayout();
    raiseAboveContent();

    // Keyboard input goes to the popup: its first focusable widget, else the route itself.
    QWidget *focus = route;
    for (QWidget *next = route->nextInFocusChain(); next && next != route;
         next = next->nextInFocusChain()) {
        if (route->isAncestorOf(next) && next->isEnabled() && next->focusPolicy() & Qt::TabFocus) {
            focus = next;
            break;
        }
    }
    focus->setFocus(Qt::PopupFocusReason);

    if (coversTabBar() != m_coveredTabBar) {
        m_coveredTabBar = !m_coveredTabBar;
        Q_EMIT tabBarCoverChanged(m_coveredTabBar);
    }
    Q_EMIT routesChanged();
    return route;
}

QCoro::Task<PopupResult> PopupLayer::exec(QWidget *content, PopupOptions options)
{
    auto state = std::make_shared<PopupResultAwaiter::State>();
    open(content, std::move(options), PopupResultAwaiter::completionFor(state));
    co_return co_await PopupResultAwaiter(state);
}

PopupCompletion PopupResultAwaiter::completionFor(std::shared_ptr<State> state)
{
    return [state = std::move(state)](PopupResult value) {
        state->value = std::move(value);
        state->done = true;
        if (std::coroutine_handle<> waiter = std::exchange(state->waiter, {}))
            waiter.resume();
    };
}

QList<PopupRoute *> PopupLayer::routes() const
{
    QList<PopupRoute *> open;
    for (const QPointer<PopupRoute> &route : m_routes) {
        if (route && route->isActive())
            open.append(route);
    }
    return open;
}

PopupRoute *PopupLayer::top() const
{
    const QList<PopupRoute *> open = routes();
    return open.isEmpty() ? nullptr : open.last();
}

bool PopupLayer::coversTabBar() const
{
    for (PopupRoute *route : routes()) {
        if (route->options().coverTabBar)
            return true;
    }
    return false;
}

bool PopupLayer::closeById(quint64 id, PopupResult value)
{
    for (PopupRoute *route : routes()) {
        if (route->id() == id)
            return route->complete(std::move(value));
    }
    return false;
}

void PopupLayer::finish(PopupRoute *route, PopupResult value)
{
    m_routes.removeAll(route);
    route->hide();
    route->deleteLater();
    if (routes().isEmpty())
        hide();
    else if (PopupRoute *next = top())
        next->setFocus(Qt::PopupFocusReason);

    if (m_hooks.closed)
        m_hooks.closed(route->m_id);
    if (coversTabBar() != m_coveredTabBar) {
        m_coveredTabBar = !m_coveredTabBar;
        Q_EMIT tabBarCoverChanged(m_coveredTabBar);
    }
    Q_EMIT routesChanged();
    if (PopupCompletion completion = std::exchange(route->m_completion, {}))
        completion(std::move(value));
}

void PopupLayer::raiseAboveContent()
{
    raise();
    if (ToastHost *toasts = ToastHost::find(m_window))
        toasts->raiseSurfaces();
}

bool PopupLayer::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window) {
        switch (event->type()) {
        case QEvent::Resize:
            setGeometry(m_window->rect());
            for (PopupRoute *route : routes())
                route->setGeometry(rect());
            break;
        case QEvent::ChildPolished:
            // A screen added later goes beneath the popups.
            if (isVisible())
                raiseAboveContent();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace velmo
