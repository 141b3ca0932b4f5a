#include "core/widgets/selection/selection_toolbar_area.h"

#include "core/widgets/popup/popup_layer.h"
#include "core/widgets/selection/selectable_text.h"
#include "core/widgets/theme/theme.h"
#include "core/widgets/toast/toast_host.h"
#include "core/widgets/toast/toasts.h"
#include "core/widgets/ui_kit_log.h"
#include "l10n/app_localizations.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointingDevice>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <limits>

namespace velmo {

using Mm = SelectionMenuMetrics;

namespace {

bool isTouchOrStylus(const QMouseEvent *event)
{
    const QPointingDevice *device = event->pointingDevice();
    if (!device)
        return false;
    const QInputDevice::DeviceType type = device->type();
    return type == QInputDevice::DeviceType::TouchScreen ||
           type == QInputDevice::DeviceType::Stylus || type == QInputDevice::DeviceType::Airbrush;
}

// The actions run as coroutines of their own with their inputs copied into their frames, so
// they outlive the menu that started them.
QCoro::Task<void> copyToClipboard(SelectionMenuController controller)
{
    controller.copy();
    co_return;
}

QCoro::Task<void> lookUp(std::function<QCoro::Task<void>(QString)> lookup, QString text)
{
    if (text.isEmpty() || !lookup)
        co_return;
    co_await lookup(std::move(text));
}

QCoro::Task<void> runAction(std::function<QCoro::Task<void>(SelectionMenuController)> action,
                            SelectionMenuController controller)
{
    if (action)
        co_await action(std::move(controller));
}

// The copy entry's label: the toolkit's own (the label of its text fields' copy action, without
// the mnemonic), as the message catalog has none.
QString copyLabel()
{
    return QCoreApplication::translate("QLineEdit", "&Copy").remove(QLatin1Char('&'));
}

// One entry of the floating menu.
class SelectionMenuButton : public QAbstractButton
{
public:
    SelectionMenuButton(const QString &label, QWidget *parent)
        : QAbstractButton(parent)
    {
        setText(label);
        setFocusPolicy(Qt::NoFocus);
        setCursor(Qt::PointingHandCursor);
        setFont(TextStyle{Mm::kTextSize, QFont::Normal}.font(Theme::of(parent).font()));
    }

    QSize sizeHint() const override
    {
        return QSize(fontMetrics().horizontalAdvance(text()) + 2 * Mm::kItemPadding,
                     Mm::kItemHeight);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const Theme &theme = Theme::of(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (isDown() || underMouse()) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(theme.colors.surfaceContainerHighest);
            painter.drawRoundedRect(QRectF(rect()), Mm::kRadius, Mm::kRadius);
        }
        painter.setPen(theme.textColor());
        painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, text());
    }
};

// The floating menu: a rounded card of entries (or of one message) above the selection.
class SelectionMenu : public QWidget
{
public:
    explicit SelectionMenu(QWidget *parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("SelectionMenu"));
        auto *layout = new QHBoxLayout(this);
        layout->setContentsMargins(Mm::kPadding, Mm::kPadding, Mm::kPadding, Mm::kPadding);
        layout->setSpacing(0);
    }

    QAbstractButton *addItem(const QString &label)
    {
        auto *button = new SelectionMenuButton(label, this);
        button->setObjectName(QStringLiteral("SelectionMenuItem"));
        layout()->addWidget(button);
        return button;
    }

    void addMessage(const QString &message)
    {
        auto *label = new QLabel(message, this);
        label->setObjectName(QStringLiteral("SelectionMenuMessage"));
        label->setContentsMargins(Mm::kItemPadding, 0, Mm::kItemPadding, 0);
        label->setMinimumHeight(Mm::kItemHeight);
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, Theme::of(this).colors.error);
        label->setPalette(palette);
        layout()->addWidget(label);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Theme::of(this).colors.surfaceContainerHigh);
        painter.drawRoundedRect(QRectF(rect()), Mm::kRadius, Mm::kRadius);
    }
    void mousePressEvent(QMouseEvent *event) override { event->accept(); }
};

} // namespace

// Controller.

SelectionMenuController::SelectionMenuController(SelectionToolbarArea *area, QString selectedText)
    : m_area(area)
    , m_selectedText(std::move(selectedText))
{}

bool SelectionMenuController::copy() const
{
    if (!m_area)
        return false;
    if (m_area->writeClipboard(m_selectedText))
        return true;
    m_area->reportCopyFailed();
    return false;
}

void SelectionMenuController::dismiss() const
{
    if (m_area && m_area->selectedText().trimmed() == m_selectedText)
        m_area->clearSelection();
}

// Handle.

SelectionToolbarHandle::SelectionToolbarHandle(SelectionToolbarArea *area)
    : m_area(area)
{}

void SelectionToolbarHandle::clearSelection() const
{
    if (m_area)
        m_area->clearSelection();
}

std::optional<SelectionToolbarHandle> SelectionToolbarHandleScope::maybeOf(const QWidget *context)
{
    for (QWidget *widget = context ? context->parentWidget() : nullptr; widget;
         widget = widget->parentWidget()) {
        if (auto *area = qobject_cast<SelectionToolbarArea *>(widget))
            return SelectionToolbarHandle(area);
    }
    return std::nullopt;
}

IgnoreSelection::IgnoreSelection(QWidget *child, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("IgnoreSelection"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (child)
        layout->addWidget(child);
}

// Area.

SelectionToolbarArea::SelectionToolbarArea(Clock &clock, SelectionToolbarOptions options,
                                           QWidget *child, QWidget *parent)
    : QWidget(parent)
    , m_clock(clock)
    , m_options(std::move(options))
{
    setObjectName(QStringLiteral("SelectionToolbarArea"));
    setFocusPolicy(Qt::ClickFocus);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    setChild(child);
}

SelectionToolbarArea::~SelectionToolbarArea()
{
    if (m_menu)
        delete m_menu.data();
}

void SelectionToolbarArea::setChild(QWidget *child)
{
    clearSelection();
    if (m_child)
        delete m_child.data();
    m_child = child;
    if (child)
        layout()->addWidget(child);
}

QList<SelectableText *> SelectionToolbarArea::texts() const
{
    QList<SelectableText *> own;
    for (SelectableText *text : findChildren<SelectableText *>()) {
        QWidget *owner = text->parentWidget();
        while (owner && !qobject_cast<SelectionToolbarArea *>(owner) &&
               !qobject_cast<IgnoreSelection *>(owner))
            owner = owner->parentWidget();
        if (owner == this && text->isVisibleTo(this))
            own.append(text);
    }
    return own;
}

QString SelectionToolbarArea::selectedText() const
{
    QString text;
    for (SelectableText *part : texts())
        text += part->selectedText();
    return text;
}

void SelectionToolbarArea::selectAll()
{
    const QList<SelectableText *> parts = texts();
    if (parts.isEmpty())
        return;
    m_anchor = Position{0, 0};
    m_focus = Position{int(parts.size() - 1), int(parts.last()->text().size())};
    applySelection();
    selectionUpdated();
    selectionFinished();
}

void SelectionToolbarArea::clearSelection()
{
    m_menuTimer.reset();
    m_lookupTimer.reset();
    m_anchor.reset();
    m_focus.reset();
    m_dragging = false;
    hideMenu();
    for (SelectableText *part : texts())
        part->setSelection(0, 0);
    if (m_active) {
        m_active = false;
        if (m_options.onSelectionActiveChanged)
            m_options.onSelectionActiveChanged(false);
    }
    Q_EMIT selectionChanged();
}

bool SelectionToolbarArea::copySelection()
{
    const QString text = selectedText().trimmed();
    if (text.isEmpty())
        return false;
    return SelectionMenuController(this, text).copy();
}

bool SelectionToolbarArea::writeClipboard(const QString &text)
{
    if (m_options.writeClipboard)
        return m_options.writeClipboard(text);
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return false;
    clipboard->setText(text);
    return clipboard->text() == text;
}

void SelectionToolbarArea::reportCopyFailed()
{
    qCWarning(lcSelectionToolbar) << "Selection copy failed";
    const QString message = AppLocalizations::of(this).copyFailed();
    if (ToastHost::find(this)) {
        showErrorToast(this, message);
        return;
    }
    hideMenu();
    QWidget *host = PopupRoute::of(this) ? static_cast<QWidget *>(PopupRoute::of(this)) : window();
    auto *menu = new SelectionMenu(host);
    menu->addMessage(message);
    m_menu = menu;
    menu->adjustSize();
    const QPoint centre = mapTo(host, rect().center());
    menu->move(
        std::clamp(centre.x() - menu->width() / 2, 0, std::max(0, host->width() - menu->width())),
        std::clamp(mapTo(host, QPoint(0, 0)).y() - menu->height() - Mm::kGap, 0,
                   std::max(0, host->height() - menu->height())));
    menu->show();
    menu->raise();
}

QList<SelectionMenuItem>
SelectionToolbarArea::defaultMenuItems(const SelectionMenuController &controller)
{
    const AppLocalizations &l10n = AppLocalizations::of(this);
    QList<SelectionMenuItem> items;
    items.append({copyLabel(),
                  [](SelectionMenuController c) { return copyToClipboard(std::move(c)); }, false});
    if (m_options.lookup) {
        items.append({l10n.lookupWord(),
                      [lookup = m_options.lookup](SelectionMenuController c) {
                          return lookUp(lookup, c.selectedText());
                      },
                      true});
    }
    Q_UNUSED(controller);
    return items;
}

QWidget *SelectionToolbarArea::menu() const
{
    return m_menu && m_menu->isVisible() ? m_menu.data() : nullptr;
}

SelectionToolbarArea::Position
SelectionToolbarArea::positionAt(QPointF point, const QList<SelectableText *> &parts) const
{
    Position best;
    qreal bestVertical = std::numeric_limits<qreal>::max();
    qreal bestHorizontal = std::numeric_limits<qreal>::max();
    for (qsizetype index = 0; index < parts.size(); ++index) {
        SelectableText *part = parts[index];
        const QRectF box(part->mapTo(this, QPoint(0, 0)), part->size());
        const qreal vertical =
            std::max({box.top() - point.y(), qreal(0), point.y() - box.bottom()});
        const qreal horizontal =
            std::max({box.left() - point.x(), qreal(0), point.x() - box.right()});
        if (vertical < bestVertical || (vertical == bestVertical && horizontal < bestHorizontal)) {
            bestVertical = vertical;
            bestHorizontal = horizontal;
            const QPointF inside(std::clamp(point.x(), box.left(), box.right()),
                                 std::clamp(point.y(), box.top(), box.bottom()));
            // Beside the text on its line: before it or after its end.
            int offset = part->positionAt(inside - box.topLeft());
            if (point.y() < box.top())
                offset = 0;
            else if (point.y() > box.bottom())
                offset = int(part->text().size());
            best = Position{int(index), offset};
        }
    }
    return best;
}

void SelectionToolbarArea::applySelection()
{
    const QList<SelectableText *> parts = texts();
    if (!m_anchor || !m_focus) {
        for (SelectableText *part : parts)
            part->setSelection(0, 0);
        return;
    }
    const Position start = std::min(*m_anchor, *m_focus);
    const Position end = std::max(*m_anchor, *m_focus);
    for (qsizetype index = 0; index < parts.size(); ++index) {
        SelectableText *part = parts[index];
        if (index < start.text || index > end.text) {
            part->setSelection(0, 0);
            continue;
        }
        const int from = index == start.text ? start.offset : 0;
        const int to = index == end.text ? end.offset : int(part->text().size());
        part->setSelection(from, to);
    }
}

void SelectionToolbarArea::selectionUpdated()
{
    m_menuTimer.reset();
    hideMenu();
    const bool active = !selectedText().isEmpty();
    if (active != m_active) {
        m_active = active;
        if (m_options.onSelectionActiveChanged)
            m_options.onSelectionActiveChanged(active);
    }
    if (m_options.autoLookup && active) {
        m_lookupTimer = m_clock.schedule(SelectionToolbarTimings::kAutoLookupDelay,
                                         [this] { autoLookupDue(); });
    } else {
        m_lookupTimer.reset();
    }
    Q_EMIT selectionChanged();
}

void SelectionToolbarArea::selectionFinished()
{
    if (selectedText().isEmpty())
        return;
    if (m_options.autoLookup) {
        m_lookupTimer = m_clock.schedule(SelectionToolbarTimings::kAutoLookupDelay,
                                         [this] { autoLookupDue(); });
        return;
    }
    m_menuTimer = m_clock.schedule(SelectionToolbarTimings::kMenuDelay, [this] { showMenu(); });
}

void SelectionToolbarArea::autoLookupDue()
{
    // A drag still going on: its end restarts the wait.
    if (m_dragging)
        return;
    const QString text = selectedText().trimmed();
    if (text.isEmpty())
        return;
    clearSelection();
    lookUp(m_options.lookup, text);
}

void SelectionToolbarArea::showMenu()
{
    hideMenu();
    const QString text = selectedText().trimmed();
    const QList<SelectableText *> parts = texts();
    if (text.isEmpty() || !m_focus || m_focus->text < 0 || m_focus->text >= parts.size())
        return;
    const SelectionMenuController controller(this, text);
    const QList<SelectionMenuItem> items = m_options.menuBuilder
                                               ? m_options.menuBuilder(this, controller)
                                               : defaultMenuItems(controller);
    if (items.isEmpty())
        return;

    PopupRoute *route = PopupRoute::of(this);
    QWidget *host = route ? static_cast<QWidget *>(route) : window();
    auto *menu = new SelectionMenu(host);
    for (const SelectionMenuItem &item : items) {
        QAbstractButton *button = menu->addItem(item.label);
        connect(button, &QAbstractButton::clicked, this,
                [this, item, controller] { runItem(item, controller); });
    }
    m_menu = menu;
    menu->adjustSize();

    // Above the selection's end, or below it when there is no room above.
    SelectableText *end = parts[m_focus->text];
    const QRect caret = end->cursorRect(m_focus->offset).toAlignedRect();
    const QPoint top = end->mapTo(host, caret.topLeft());
    const QPoint bottom = end->mapTo(host, caret.bottomLeft());
    int y = top.y() - Mm::kGap - menu->height();
    if (y < Mm::kGap)
        y = bottom.y() + Mm::kGap;
    const int x = std::clamp(top.x() - menu->width() / 2, Mm::kGap,
                             std::max(Mm::kGap, host->width() - menu->width() - Mm::kGap));
    menu->move(x, y);
    menu->show();
    menu->raise();
}

void SelectionToolbarArea::hideMenu()
{
    if (m_menu) {
        m_menu->hide();
        m_menu->deleteLater();
        m_menu = nullptr;
    }
}

void SelectionToolbarArea::runItem(const SelectionMenuItem &item,
                                   const SelectionMenuController &controller)
{
    if (!hasSelection())
        return;
    // Copies: hiding the menu deletes what the connection captured.
    const SelectionMenuItem entry = item;
    const SelectionMenuController target = controller;
    hideMenu();
    if (entry.clearSelectionFirst)
        clearSelection();
    runAction(entry.action, target);
}

void SelectionToolbarArea::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    if (isTouchOrStylus(event)) {
        m_swipeStart = event->position();
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    const bool had = m_anchor.has_value();
    const QList<SelectableText *> parts = texts();
    m_menuTimer.reset();
    hideMenu();
    if (parts.isEmpty())
        return;
    m_anchor = positionAt(event->position(), parts);
    m_focus = m_anchor;
    m_dragging = true;
    applySelection();
    if (had)
        selectionUpdated();
}

void SelectionToolbarArea::mouseMoveEvent(QMouseEvent *event)
{
    event->accept();
    if (!m_dragging || !m_anchor)
        return;
    const Position focus = positionAt(event->position(), texts());
    if (m_focus && focus.text == m_focus->text && focus.offset == m_focus->offset)
        return;
    m_focus = focus;
    applySelection();
    selectionUpdated();
}

void SelectionToolbarArea::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    if (m_swipeStart) {
        const qreal distance = event->position().x() - m_swipeStart->x();
        m_swipeStart.reset();
        if (std::abs(distance) > SelectionToolbarTimings::kSwipeDistance &&
            m_options.onHorizontalSwipe)
            m_options.onHorizontalSwipe(distance);
        return;
    }
    if (!m_dragging)
        return;
    m_dragging = false;
    selectionFinished();
}

void SelectionToolbarArea::mouseDoubleClickEvent(QMouseEvent *event)
{
    event->accept();
    if (isTouchOrStylus(event) || event->button() != Qt::LeftButton)
        return;
    const QList<SelectableText *> parts = texts();
    if (parts.isEmpty())
        return;
    const Position at = positionAt(event->position(), parts);
    const auto [start, end] = parts[at.text]->wordAt(at.offset);
    m_anchor = Position{at.text, start};
    m_focus = Position{at.text, end};
    m_dragging = false;
    applySelection();
    selectionUpdated();
    selectionFinished();
}

void SelectionToolbarArea::keyPressEvent(QKeyEvent *event)
{
    if (event->matches(QKeySequence::Copy) && hasSelection()) {
        copySelection();
        event->accept();
        return;
    }
    if (event->matches(QKeySequence::SelectAll)) {
        selectAll();
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Escape && hasSelection()) {
        clearSelection();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void SelectionToolbarArea::focusOutEvent(QFocusEvent *event)
{
    // A click or tab elsewhere ends the selection, as in a text field.
    if ((event->reason() == Qt::MouseFocusReason || event->reason() == Qt::TabFocusReason ||
         event->reason() == Qt::BacktabFocusReason) &&
        hasSelection())
        clearSelection();
    QWidget::focusOutEvent(event);
}

} // namespace velmo
