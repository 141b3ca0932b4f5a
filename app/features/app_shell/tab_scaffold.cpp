#include "features/app_shell/tab_scaffold.h"

#include "core/widgets/icons/icons.h"
#include "core/widgets/theme/theme.h"
#include "features/app_shell/wide_sidebar_shell.h"
#include "l10n/app_localizations.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace velmo {

namespace {

constexpr int kLabelGap = 4;

} // namespace

BottomNavigationBar::BottomNavigationBar(std::function<void(int)> onTap, QWidget *parent)
    : QWidget(parent)
    , m_onTap(std::move(onTap))
    , m_fade(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("BottomNavigationBar"));
    setFixedHeight(kHeight);
    setCursor(Qt::PointingHandCursor);
    m_fade->setStartValue(0.0);
    m_fade->setEndValue(1.0);
    m_fade->setDuration(kFadeDurationMs);
    m_fade->setEasingCurve(QEasingCurve::Linear);
    connect(m_fade, &QVariantAnimation::valueChanged, this, [this] { update(); });
    connect(m_fade, &QVariantAnimation::finished, this, [this] {
        m_previous = -1;
        update();
    });
}

void BottomNavigationBar::setCurrentIndex(int index)
{
    if (index == m_current)
        return;
    m_previous = m_current;
    m_current = index;
    m_fade->stop();
    // Not shown yet: nothing to fade, the new look stands at once.
    if (isVisible())
        m_fade->start();
    else
        m_previous = -1;
    update();
}

double BottomNavigationBar::selection(int index) const
{
    const bool fading = m_previous >= 0 && m_fade->state() == QAbstractAnimation::Running;
    const double progress = fading ? m_fade->currentValue().toDouble() : 1.0;
    if (index == m_current)
        return progress;
    if (fading && index == m_previous)
        return 1.0 - progress;
    return 0.0;
}

QRect BottomNavigationBar::itemRect(int index) const
{
    const int count = int(shellDestinations().size());
    const int left = width() * index / count;
    const int right = width() * (index + 1) / count;
    return QRect(left, kTopBorderWidth, right - left, height() - kTopBorderWidth);
}

QSize BottomNavigationBar::sizeHint() const
{
    return {360, kHeight};
}

void BottomNavigationBar::paintEvent(QPaintEvent *)
{
    const ColorScheme &colors = Theme::of(this).colors;
    const AppLocalizations &l10n = AppLocalizations::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor background = colors.surfaceContainer;
    background.setAlphaF(kBackgroundOpacity);
    painter.fillRect(rect(), background);
    painter.fillRect(QRect(0, 0, width(), kTopBorderWidth), colors.outlineVariant);

    QFont font = this->font();
    font.setPixelSize(kLabelSize);
    font.setBold(true);
    painter.setFont(font);
    const QFontMetrics metrics(font);
    const int contentHeight = kIconSize + kLabelGap + metrics.height();
    const QList<ShellDestination> &destinations = shellDestinations();
    for (int i = 0; i < int(destinations.size()); ++i) {
        const QRect item = itemRect(i);
        const QColor colour = lerpColor(colors.onSurfaceVariant, colors.primary, selection(i));
        const int top = item.top() + (item.height() - contentHeight) / 2;
        const QRectF icon(item.center().x() - kIconSize / 2.0, top, kIconSize, kIconSize);
        paintIcon(painter, icon, destinations[i].icon, colour);
        painter.setPen(colour);
        painter.drawText(
            QRect(item.left(), top + kIconSize + kLabelGap, item.width(), metrics.height()),
            Qt::AlignHCenter | Qt::AlignTop, destinations[i].label(l10n));
    }
}

void BottomNavigationBar::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    for (int i = 0; i < int(shellDestinations().size()); ++i) {
        if (itemRect(i).contains(event->position().toPoint())) {
            if (m_onTap)
                m_onTap(i);
            return;
        }
    }
}

TabScaffold::TabScaffold(QWidget *navigators, bool mobile, std::function<void(int)> onTap,
                         QWidget *parent)
    : QWidget(parent)
    , m_navigators(navigators)
    , m_mobile(mobile)
{
    setObjectName(QStringLiteral("TabScaffold"));
    if (m_navigators)
        m_navigators->setParent(this);
    if (m_mobile)
        m_bar = new BottomNavigationBar(std::move(onTap), this);
    layoutChildren();
}

void TabScaffold::setCurrentIndex(int index)
{
    m_current = index;
    if (m_bar)
        m_bar->setCurrentIndex(index);
}

void TabScaffold::setSelectionMode(bool on)
{
    if (on == m_selectionMode)
        return;
    m_selectionMode = on;
    layoutChildren();
}

void TabScaffold::setSelectionActions(QWidget *actions)
{
    if (actions == m_actions)
        return;
    delete m_actions;
    m_actions = actions;
    if (m_actions)
        m_actions->setParent(this);
    layoutChildren();
}

void TabScaffold::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutChildren();
}

void TabScaffold::layoutChildren()
{
    const bool showActions = m_selectionMode && m_actions;
    if (m_actions)
        m_actions->setVisible(showActions);
    // A bar without a size hint of its own still takes its minimum height.
    const int actionsHeight =
        showActions ? std::max(m_actions->sizeHint().height(), m_actions->minimumHeight()) : 0;
    if (m_bar)
        m_bar->setVisible(!m_selectionMode);
    // The mobile layout's bottom edge belongs to the bar or the actions; the desktop's actions lie
    // over the page.
    int bottom = 0;
    if (m_mobile)
        bottom = m_selectionMode ? actionsHeight : BottomNavigationBar::kHeight;
    if (m_navigators)
        m_navigators->setGeometry(0, 0, width(), height() - bottom);
    if (m_bar && m_bar->isVisibleTo(this))
        m_bar->setGeometry(0, height() - BottomNavigationBar::kHeight, width(),
                           BottomNavigationBar::kHeight);
    if (showActions) {
        m_actions->setGeometry(0, height() - actionsHeight, width(), actionsHeight);
        m_actions->raise();
    }
}

TabBarHiddenCount &TabBarHiddenCount::application()
{
    static TabBarHiddenCount count;
    return count;
}

void TabBarHiddenCount::raise()
{
    ++m_value;
    Q_EMIT changed(m_value);
}

void TabBarHiddenCount::lower()
{
    --m_value;
    Q_EMIT changed(m_value);
}

} // namespace velmo
