#include "features/app_shell/wide_sidebar_shell.h"

#include "core/widgets/theme/theme.h"
#include "l10n/app_localizations.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>
#include <QWindow>

#include <cmath>

namespace velmo {

namespace {

constexpr int kTooltipDelayMs = 500;
constexpr int kRowHeight = 40;
constexpr int kCaptionButtonWidth = 46;

void toggleMaximized(QWidget *window)
{
    if (window->isMaximized())
        window->showNormal();
    else
        window->showMaximized();
}

// A window drag area: pressing and dragging moves the window; a double click maximises it, or
// restores it when it is maximised.
class TitleBarDragArea : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        if (event->button() != Qt::LeftButton)
            return QWidget::mousePressEvent(event);
        if (QWindow *handle = window()->windowHandle())
            handle->startSystemMove();
        event->accept();
    }
    void mouseDoubleClickEvent(QMouseEvent *event) override
    {
        if (event->button() != Qt::LeftButton)
            return QWidget::mouseDoubleClickEvent(event);
        toggleMaximized(window());
        event->accept();
    }
};

// The strip between the sidebar and the page that widens the sidebar: each horizontal movement
// of a drag is reported in logical pixels.
class ResizeHandle : public QWidget
{
public:
    ResizeHandle(std::function<void(double)> onDrag, QWidget *parent)
        : QWidget(parent)
        , m_onDrag(std::move(onDrag))
    {
        setCursor(Qt::SplitHCursor);
    }

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        m_lastX = event->globalPosition().x();
        m_dragging = event->button() == Qt::LeftButton;
        event->accept();
    }
    void mouseMoveEvent(QMouseEvent *event) override
    {
        if (!m_dragging)
            return;
        const double x = event->globalPosition().x();
        const double movement = x - m_lastX;
        m_lastX = x;
        if (m_onDrag)
            m_onDrag(movement);
        event->accept();
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        m_dragging = false;
        event->accept();
    }

private:
    std::function<void(double)> m_onDrag;
    double m_lastX = 0;
    bool m_dragging = false;
};

// A tappable row of a destination's icon and label.
class DestinationRow : public QWidget
{
public:
    DestinationRow(const ShellDestination &destination, std::function<void()> onTap,
                   QWidget *parent)
        : QWidget(parent)
        , m_onTap(std::move(onTap))
    {
        setCursor(Qt::PointingHandCursor);
        setFixedHeight(kRowHeight);
        auto *layout = new QHBoxLayout(this);
        layout->setContentsMargins(12, 0, 12, 0);
        layout->setSpacing(10);
        m_icon = new AppIcon(destination.icon, WideSidebarShell::kDestinationIconSize, {}, this);
        m_text = destination.label(AppLocalizations::of(parent));
        m_label = new QLabel(m_text, this);
        m_label->setTextFormat(Qt::PlainText);
        m_label->setMinimumWidth(0);
        m_label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        layout->addWidget(m_icon);
        layout->addWidget(m_label, 1);
        setSelected(false);
    }

    void setSelected(bool selected)
    {
        m_selected = selected;
        const Theme &theme = Theme::of(this);
        const QColor color = selected ? theme.colors.primary : theme.colors.onSurface;
        m_icon->setColor(color);
        QFont font = m_label->font();
        font.setPixelSize(WideSidebarShell::kDestinationFontSize);
        font.setWeight(selected ? QFont::DemiBold : QFont::Medium);
        m_label->setFont(font);
        elide();
        QPalette palette = m_label->palette();
        palette.setColor(QPalette::WindowText, color);
        m_label->setPalette(palette);
        update();
    }
    bool isSelected() const { return m_selected; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (!m_selected)
            return;
        QPainter painter(this);
        QColor tint = Theme::of(this).colors.primary;
        tint.setAlphaF(0.08f);
        painter.fillRect(rect(), tint);
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) &&
            m_onTap)
            m_onTap();
        event->accept();
    }
    void mousePressEvent(QMouseEvent *event) override { event->accept(); }
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        elide();
    }

private:
    // One line, cut with an ellipsis.
    void elide()
    {
        m_label->setText(
            m_label->fontMetrics().elidedText(m_text, Qt::ElideRight, m_label->width()));
    }

    std::function<void()> m_onTap;
    QString m_text;
    AppIcon *m_icon;
    QLabel *m_label;
    bool m_selected = false;
};

// The sidebar toggle: a small icon that shows its fixed tooltip after half a second of hovering.
class SidebarToggle : public AppIcon
{
public:
    SidebarToggle(std::function<void()> onTap, QWidget *parent)
        : AppIcon(Icons::sidebarCollapse, WideSidebarShell::kToggleIconSize, {}, parent)
        , m_onTap(std::move(onTap))
    {
        setCursor(Qt::PointingHandCursor);
        setColorOf([](const Theme &theme) { return theme.colors.onSurfaceVariant; });
        m_tooltipTimer.setSingleShot(true);
        m_tooltipTimer.setInterval(kTooltipDelayMs);
        QObject::connect(&m_tooltipTimer, &QTimer::timeout, this, [this] {
            QToolTip::showText(mapToGlobal(rect().bottomLeft()), toolTip(), this);
        });
    }

protected:
    bool event(QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::ToolTip:
            // Shown by the shell's own delay.
            return true;
        case QEvent::Enter:
            m_tooltipTimer.start();
            break;
        case QEvent::Leave:
            m_tooltipTimer.stop();
            QToolTip::hideText();
            break;
        default:
            break;
        }
        return AppIcon::event(event);
    }
    void mousePressEvent(QMouseEvent *event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) &&
            m_onTap)
            m_onTap();
        event->accept();
    }

private:
    std::function<void()> m_onTap;
    QTimer m_tooltipTimer;
};

} // namespace

const QList<ShellDestination> &shellDestinations()
{
    static const QList<ShellDestination> destinations{
        {[](const AppLocalizations &l10n) { return l10n.bottomBarHome(); }, QStringLiteral("app"),
         QStringLiteral("/app"), Icons::home},
        {[](const AppLocalizations &l10n) { return l10n.bottomBarDiscover(); },
         QStringLiteral("discovers"), QStringLiteral("/discovers"), Icons::discover},
        {[](const AppLocalizations &l10n) { return l10n.bottomBarWordBook(); },
         QStringLiteral("practice"), QStringLiteral("/practice"), Icons::bookmarkFilled},
        {[](const AppLocalizations &l10n) { return l10n.bottomBarProfile(); },
         QStringLiteral("/settings"), QStringLiteral("/settings"), Icons::userFilled},
    };
    return destinations;
}

int selectedShellDestination(const QString &path)
{
    const QList<ShellDestination> &destinations = shellDestinations();
    for (qsizetype i = 0; i < destinations.size(); ++i) {
        if (path.startsWith(destinations[i].pathPrefix))
            return int(i);
    }
    return -1;
}

WindowCaptionButtons::WindowCaptionButtons(QWidget *parent)
    : QWidget(parent)
    , m_minimize(new QToolButton(this))
    , m_maximize(new QToolButton(this))
    , m_close(new QToolButton(this))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    const QList<QToolButton *> buttons{m_minimize, m_maximize, m_close};
    for (QToolButton *button : buttons) {
        button->setAutoRaise(true);
        button->setFocusPolicy(Qt::NoFocus);
        button->setFixedSize(kCaptionButtonWidth, WideSidebarShell::kTitleBarHeight);
        layout->addWidget(button);
    }
    m_minimize->setIcon(style()->standardIcon(QStyle::SP_TitleBarMinButton));
    m_close->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    connect(m_minimize, &QToolButton::clicked, this, [this] {
        QWidget *top = window();
        if (top->isMinimized())
            top->showNormal();
        else
            top->showMinimized();
    });
    connect(m_maximize, &QToolButton::clicked, this, [this] { toggleMaximized(window()); });
    connect(m_close, &QToolButton::clicked, this, [this] { window()->close(); });
    refresh();
}

bool WindowCaptionButtons::showsRestore() const
{
    return m_maximize->property("restore").toBool();
}

bool WindowCaptionButtons::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_watched && event->type() == QEvent::WindowStateChange)
        refresh();
    return QWidget::eventFilter(watched, event);
}

void WindowCaptionButtons::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    watchWindow(true);
    refresh();
}

void WindowCaptionButtons::hideEvent(QHideEvent *event)
{
    watchWindow(false);
    QWidget::hideEvent(event);
}

void WindowCaptionButtons::watchWindow(bool watch)
{
    if (m_watched)
        m_watched->removeEventFilter(this);
    m_watched = watch ? window() : nullptr;
    if (m_watched && m_watched != this)
        m_watched->installEventFilter(this);
}

void WindowCaptionButtons::refresh()
{
    const bool restore = window() != this && window()->isMaximized();
    m_maximize->setProperty("restore", restore);
    m_maximize->setIcon(style()->standardIcon(restore ? QStyle::SP_TitleBarNormalButton
                                                      : QStyle::SP_TitleBarMaxButton));
    m_maximize->setToolTip(QString());
}

WideSidebarShell::WideSidebarShell(QWidget *page, SidebarState state, bool desktop,
                                   Callbacks callbacks, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
    , m_desktop(desktop)
    , m_callbacks(std::move(callbacks))
    , m_page(page)
{
    m_page->setParent(this);
    if (m_desktop)
        buildSidebar();
    m_captionButtons = new WindowCaptionButtons(this);
    m_captionButtons->raise();
    refreshToggle();
    layoutChildren();
}

void WideSidebarShell::buildSidebar()
{
    m_sidebar = new QWidget(this);
    m_sidebar->setAutoFillBackground(true);
    auto *column = new QVBoxLayout(m_sidebar);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *drag = new TitleBarDragArea(m_sidebar);
    drag->setFixedHeight(kTitleBarHeight);
    column->addWidget(drag);
    const QList<ShellDestination> &destinations = shellDestinations();
    for (const ShellDestination &destination : destinations) {
        const QString routeName = destination.routeName;
        auto *row = new DestinationRow(
            destination,
            [this, routeName] {
                if (m_callbacks.goNamed)
                    m_callbacks.goNamed(routeName);
            },
            m_sidebar);
        m_rows.append(row);
        column->addWidget(row);
    }
    column->addStretch(1);

    m_handle = new ResizeHandle(
        [this](double movement) {
            if (m_callbacks.setWidth)
                m_callbacks.setWidth(m_state.width + movement);
        },
        this);
    m_titleBar = new TitleBarDragArea(this);
    m_titleBar->setObjectName(QStringLiteral("shellTitleBar"));
    m_toggle = new SidebarToggle(
        [this] {
            if (m_callbacks.toggle)
                m_callbacks.toggle();
        },
        this);
}

void WideSidebarShell::setState(const SidebarState &state)
{
    if (state == m_state)
        return;
    m_state = state;
    refreshToggle();
    layoutChildren();
}

void WideSidebarShell::setLocation(const QString &path)
{
    m_location = path;
    m_selected = selectedShellDestination(path);
    refreshRows();
}

void WideSidebarShell::refreshRows()
{
    for (qsizetype i = 0; i < m_rows.size(); ++i)
        static_cast<DestinationRow *>(m_rows[i])->setSelected(i == m_selected);
}

void WideSidebarShell::refreshToggle()
{
    if (!m_toggle)
        return;
    m_toggle->setGlyph(m_state.open ? Icons::sidebarCollapse : Icons::sidebarExpand);
    m_toggle->setToolTip(m_state.open ? QStringLiteral("Hide sidebar")
                                      : QStringLiteral("Show sidebar"));
}

void WideSidebarShell::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutChildren();
}

void WideSidebarShell::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::LanguageChange)
        refreshRows();
}

void WideSidebarShell::layoutChildren()
{
    const int fullWidth = width();
    const int fullHeight = height();
    const QSize captionSize = m_captionButtons->sizeHint();
    m_captionButtons->setGeometry(fullWidth - captionSize.width(), 0, captionSize.width(),
                                  captionSize.height());
    if (!m_desktop) {
        m_page->setGeometry(0, 0, fullWidth, fullHeight);
        m_captionButtons->raise();
        return;
    }
    const int sidebarWidth = m_state.open ? int(std::lround(m_state.width)) : 0;
    m_sidebar->setVisible(m_state.open);
    m_handle->setVisible(m_state.open);
    m_sidebar->setGeometry(0, 0, sidebarWidth, fullHeight);
    m_page->setGeometry(sidebarWidth, kTitleBarHeight, std::max(0, fullWidth - sidebarWidth),
                        std::max(0, fullHeight - kTitleBarHeight));
    m_titleBar->setGeometry(0, 0, std::max(0, fullWidth - kCaptionButtonsWidth), kTitleBarHeight);
    // The handle reacts also where it overlaps the page, so it stands above it.
    m_handle->setGeometry(sidebarWidth, 0, kResizeHandleWidth, fullHeight);
    m_handle->raise();
    m_titleBar->raise();
    m_toggle->move(kToggleLeft, kToggleTop);
    m_toggle->resize(m_toggle->sizeHint());
    m_toggle->raise();
    m_captionButtons->raise();
}

} // namespace velmo
