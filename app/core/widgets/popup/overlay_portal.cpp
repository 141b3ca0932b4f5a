#include "core/widgets/popup/overlay_portal.h"

#include "core/widgets/popup/popup_layer.h"

#include <QEvent>

#include <algorithm>

namespace velmo {

namespace {

constexpr char kHostProperty[] = "velmoOverlayPortalHost";

QPoint corner(const QRect &rect, Qt::Corner which)
{
    switch (which) {
    case Qt::TopLeftCorner:
        return rect.topLeft();
    case Qt::TopRightCorner:
        return QPoint(rect.left() + rect.width(), rect.top());
    case Qt::BottomLeftCorner:
        return QPoint(rect.left(), rect.top() + rect.height());
    case Qt::BottomRightCorner:
        return QPoint(rect.left() + rect.width(), rect.top() + rect.height());
    }
    return rect.topLeft();
}

bool movesLayout(QEvent::Type type)
{
    return type == QEvent::Move || type == QEvent::Resize || type == QEvent::Show ||
           type == QEvent::Hide || type == QEvent::LayoutRequest;
}

} // namespace

OverlayPortalHost::OverlayPortalHost(QWidget &window, QString label)
    : QObject(&window)
    , m_window(&window)
    , m_label(std::move(label))
{
    setObjectName(QStringLiteral("OverlayPortalHost"));
    m_window->setProperty(kHostProperty, QVariant::fromValue(static_cast<QObject *>(this)));
    m_window->installEventFilter(this);
}

OverlayPortalHost *OverlayPortalHost::install(QWidget &window, const QString &label)
{
    QWidget *top = window.window();
    if (OverlayPortalHost *host = of(top))
        return host;
    return new OverlayPortalHost(*top, label);
}

OverlayPortalHost *OverlayPortalHost::of(const QWidget *widget)
{
    if (!widget)
        return nullptr;
    return dynamic_cast<OverlayPortalHost *>(
        widget->window()->property(kHostProperty).value<QObject *>());
}

void OverlayPortalHost::show(QWidget *content, QWidget *anchor, Qt::Corner anchorCorner,
                             Qt::Corner contentCorner, QPoint offset)
{
    if (!content || !anchor)
        return;
    remove(content);
    content->setParent(m_window);
    m_entries.push_back({content, anchor, anchorCorner, contentCorner, offset});
    watch(anchor);
    // Anchored content goes with its anchor.
    connect(anchor, &QObject::destroyed, content, [this, content] { remove(content); });
    place(m_entries.back());
}

void OverlayPortalHost::remove(QWidget *content)
{
    const auto found =
        std::find_if(m_entries.begin(), m_entries.end(),
                     [content](const Entry &entry) { return entry.content == content; });
    if (found == m_entries.end())
        return;
    m_entries.erase(found);
    if (content) {
        content->hide();
        content->deleteLater();
    }
}

QList<QWidget *> OverlayPortalHost::contents() const
{
    QList<QWidget *> shown;
    for (const Entry &entry : m_entries) {
        if (entry.content)
            shown.append(entry.content);
    }
    return shown;
}

void OverlayPortalHost::watch(QWidget *anchor)
{
    // The anchor and every widget around it: any of them moving moves the anchor in the window.
    for (QWidget *widget = anchor; widget && widget != m_window; widget = widget->parentWidget())
        widget->installEventFilter(this);
}

bool OverlayPortalHost::eventFilter(QObject *watched, QEvent *event)
{
    if (movesLayout(event->type()) && !m_entries.empty()) {
        // Not the content's own events: placing it moves it.
        const bool ownContent =
            std::any_of(m_entries.begin(), m_entries.end(),
                        [watched](const Entry &entry) { return entry.content == watched; });
        if (!ownContent)
            placeAll();
    }
    return QObject::eventFilter(watched, event);
}

void OverlayPortalHost::placeAll()
{
    std::erase_if(m_entries, [](const Entry &entry) { return !entry.content || !entry.anchor; });
    for (Entry &entry : m_entries)
        place(entry);
}

void OverlayPortalHost::place(Entry &entry)
{
    if (!entry.content || !entry.anchor)
        return;
    if (!entry.anchor->isVisibleTo(m_window) || !m_window->isVisible()) {
        entry.content->hide();
        return;
    }
    const QRect anchorRect(entry.anchor->mapTo(m_window, QPoint(0, 0)), entry.anchor->size());
    const QSize size = entry.content->sizeHint().expandedTo(entry.content->minimumSize());
    const QPoint target = corner(anchorRect, entry.anchorCorner) + entry.offset;
    const QPoint own = corner(QRect(QPoint(0, 0), size), entry.contentCorner);
    entry.content->setGeometry(QRect(target - own, size));
    entry.content->show();
    entry.content->raise();
    // Under the window's popups.
    PopupLayer *popups = PopupLayer::find(m_window);
    if (popups && popups->parentWidget() == m_window)
        entry.content->stackUnder(popups);
}

} // namespace velmo
