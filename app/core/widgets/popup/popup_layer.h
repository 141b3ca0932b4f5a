#pragma once

// The popup layer: one overlay over a top-level window's content that shows the window's popups
// (dialogs, sheets, menus) stacked, the newest on top. Each popup is a route: a barrier over
// everything beneath (a press on it closes the popup when the popup is dismissible) and a frame
// holding the popup's content. A popup completes once, with a value or with none when it is
// dismissed; its opener hears that through a callback or awaits it as a coroutine.
//
// The layer is found from any widget inside the window (`PopupLayer::of`) and made on first use.
// The router reaches it through two hooks and `closeById`, so a popup whose page left closes too.

#include <QList>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <coroutine>
#include <functional>
#include <memory>
#include <optional>

namespace velmo {

class PopupLayer;

// What a popup completes with: its value, or none when it was dismissed.
using PopupResult = std::optional<QVariant>;
using PopupCompletion = std::function<void(PopupResult)>;

struct PopupMetrics
{
    // Opacity of the theme's scrim colour over the content beneath a popup.
    static constexpr qreal kBarrierOpacity = 0.54;
};

struct PopupOptions
{
    // The route name the router records for the popup, and which navigator it belongs to.
    QString name;
    QString navigatorHint;
    // A press on the barrier (or Escape) dismisses the popup.
    bool barrierDismissible = true;
    // The popup is shown over the application shell's tab bar, which stays hidden meanwhile.
    bool coverTabBar = false;
    // Places the frame inside the layer's rectangle; centred at its preferred size when absent.
    std::function<QRect(const QRect &available, QWidget &frame)> placement;
};

// One open popup: the barrier over the whole layer, with the frame that holds the content.
class PopupRoute : public QWidget
{
    Q_OBJECT

public:
    quint64 id() const { return m_id; }
    const PopupOptions &options() const { return m_options; }
    // The frame around the content, and the content.
    QWidget *frame() const { return m_frame; }
    QWidget *content() const { return m_content; }
    // Open and not yet completed.
    bool isActive() const { return !m_completed; }
    bool isTop() const;

    // Closes the popup with `value` (none: dismissed); false when it was already completed.
    bool complete(PopupResult value);
    // Lays the frame out again, after its content changed its preferred size.
    void relayout();

    // The route holding `widget`, or null when it is not inside a popup.
    static PopupRoute *of(const QWidget *widget);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend class PopupLayer;
    PopupRoute(PopupLayer &layer, QWidget *content, PopupOptions options,
               PopupCompletion completion);

    PopupLayer &m_layer;
    PopupOptions m_options;
    QWidget *m_frame;
    QPointer<QWidget> m_content;
    PopupCompletion m_completion;
    quint64 m_id = 0;
    bool m_completed = false;
};

// The hooks the router connects: `opened` hears a new popup's route name and navigator hint
// and gives the id the router knows it by; `closed` hears that id when the popup completes.
struct PopupRouterHooks
{
    std::function<quint64(const QString &name, const QString &navigatorHint)> opened;
    std::function<void(quint64 id)> closed;
};

class PopupLayer : public QWidget
{
    Q_OBJECT

public:
    ~PopupLayer() override;

    // The layer of the window of `widget`, made on first use; null for a null widget.
    static PopupLayer *of(const QWidget *widget);
    // The layer of the window of `widget` when it has one.
    static PopupLayer *find(const QWidget *widget);

    // Opens `content` (taken) as a popup on top. `completion` (may be empty) hears its result
    // once, after the popup is gone from the layer.
    PopupRoute *open(QWidget *content, PopupOptions options, PopupCompletion completion = {});
    // The same, awaited: the popup opens at once; the task ends with its result.
    QCoro::Task<PopupResult> exec(QWidget *content, PopupOptions options);

    // The open popups, bottom first.
    QList<PopupRoute *> routes() const;
    PopupRoute *top() const;
    // Some open popup asks for the tab bar to be covered.
    bool coversTabBar() const;

    void setRouterHooks(PopupRouterHooks hooks) { m_hooks = std::move(hooks); }
    // Closes the popup the router knows as `id` with `value`; false when none is open.
    bool closeById(quint64 id, PopupResult value = std::nullopt);

    bool eventFilter(QObject *watched, QEvent *event) override;

Q_SIGNALS:
    void tabBarCoverChanged(bool covered);
    void routesChanged();

private:
    friend class PopupRoute;
    explicit PopupLayer(QWidget &window);
    void finish(PopupRoute *route, PopupResult value);
    void raiseAboveContent();

    QWidget *m_window;
    QList<QPointer<PopupRoute>> m_routes;
    PopupRouterHooks m_hooks;
    quint64 m_nextId = 1;
    bool m_coveredTabBar = false;
};

// Awaits a popup's result inside a coroutine; made by PopupLayer::exec.
class PopupResultAwaiter
{
public:
    struct State
    {
        PopupResult value;
        bool done = false;
        std::coroutine_handle<> waiter;
    };

    explicit PopupResultAwaiter(std::shared_ptr<State> state)
        : m_state(std::move(state))
    {}
    // The completion that hands the result to `state` and resumes its waiter.
    static PopupCompletion completionFor(std::shared_ptr<State> state);
    bool await_ready() const noexcept { return m_state->done; }
    void await_suspend(std::coroutine_handle<> handle) { m_state->waiter = handle; }
    PopupResult await_resume() { return std::move(m_state->value); }

private:
    std::shared_ptr<State> m_state;
};

} // namespace velmo
