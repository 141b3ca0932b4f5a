#include "core/widgets/parts/app_container.h"

#include "core/widgets/button.h"
#include "core/widgets/icons/icons.h"
#include "core/widgets/paint_util.h"
#include "core/widgets/responsive.h"
#include "core/widgets/theme/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace velmo {

AppContainer::AppContainer(QWidget *body, QWidget *parent)
    : QWidget(parent)
    , m_bar(new QWidget(this))
    , m_barLayout(new QHBoxLayout(m_bar))
    , m_layout(new QVBoxLayout(this))
    , m_titleLabel(new QLabel(m_bar))
    , m_actionsBox(new QWidget(m_bar))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_bar->setObjectName(QStringLiteral("appBar"));
    m_bar->setFixedHeight(AppContainerMetrics::kToolbarHeight);
    m_barLayout->setContentsMargins(AppContainerMetrics::kBarPadding, 0,
                                    AppContainerMetrics::kBarPadding, 0);
    m_barLayout->setSpacing(0);

    auto *icon = new AppIcon(Icons::chevronLeft, AppContainerMetrics::kBackIconSize);
    m_backButton = new Button(
        icon,
        [this] {
            if (auto onBack = m_onBack)
                onBack();
        },
        ButtonSize::medium, ButtonVariant::plain, m_bar);
    m_backButton->setObjectName(QStringLiteral("appBarBack"));
    m_backButton->setFixedSize(AppContainerMetrics::kBackButtonSize,
                               AppContainerMetrics::kBackButtonSize);

    m_titleLabel->setObjectName(QStringLiteral("appBarTitle"));
    m_titleLabel->setFont(
        fontOf(m_titleLabel->font(), AppContainerMetrics::kTitlePixelSize, QFont::Bold));
    m_titleLabel->setTextFormat(Qt::PlainText);
    m_titleLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);

    auto *actions = new QHBoxLayout(m_actionsBox);
    actions->setContentsMargins(0, 0, 0, 0);
    actions->setSpacing(AppContainerMetrics::kActionSpacing);

    m_layout->addWidget(m_bar);
    setBody(body);
    updateBar();
}

void AppContainer::setBody(QWidget *body)
{
    if (m_body == body)
        return;
    if (m_body)
        m_body->deleteLater();
    m_body = body;
    if (body)
        m_layout->addWidget(body, 1);
    if (m_floating)
        m_floating->raise();
}

void AppContainer::setTitle(const QString &title)
{
    if (m_titleWidget) {
        m_titleWidget->deleteLater();
        m_titleWidget = nullptr;
    }
    m_titleLabel->setText(title);
    updateBar();
}

void AppContainer::setTitleWidget(QWidget *title)
{
    if (m_titleWidget && m_titleWidget != title)
        m_titleWidget->deleteLater();
    m_titleWidget = title;
    if (title)
        title->setParent(m_bar);
    updateBar();
}

QString AppContainer::title() const
{
    return m_titleLabel->text();
}

void AppContainer::setCenterTitle(bool center)
{
    m_centerTitle = center;
    updateBar();
}

void AppContainer::setShowBackButton(bool show)
{
    m_showBack = show;
    updateBar();
}

void AppContainer::setBackAction(std::function<void()> onBack)
{
    m_onBack = std::move(onBack);
    updateBar();
}

void AppContainer::setLeading(QWidget *leading, int width)
{
    if (m_leading && m_leading != leading)
        m_leading->deleteLater();
    m_leading = leading;
    if (leading) {
        leading->setParent(m_bar);
        if (width > 0)
            leading->setFixedWidth(width);
    }
    updateBar();
}

void AppContainer::setActions(const QList<QWidget *> &actions)
{
    for (const QPointer<QWidget> &action : std::as_const(m_actions)) {
        if (action && !actions.contains(action.data()))
            action->deleteLater();
    }
    m_actions.clear();
    auto *layout = static_cast<QHBoxLayout *>(m_actionsBox->layout());
    for (QWidget *action : actions) {
        m_actions.append(action);
        layout->addWidget(action);
    }
    updateBar();
}

void AppContainer::setFloatingButton(QWidget *button)
{
    if (m_floating && m_floating != button)
        m_floating->deleteLater();
    m_floating = button;
    if (button) {
        button->setParent(this);
        button->show();
        button->raise();
        placeFloatingButton();
    }
}

void AppContainer::setLeadingInset(int inset)
{
    m_leadingInset = std::max(0, inset);
    updateBar();
}

void AppContainer::updateBar()
{
    // Rebuild the bar's row: leading, title, actions.
    while (m_barLayout->count() > 0)
        delete m_barLayout->takeAt(0);
    m_barLayout->setContentsMargins(AppContainerMetrics::kBarPadding + m_leadingInset, 0,
                                    AppContainerMetrics::kBarPadding, 0);

    QWidget *leading = m_leading;
    const bool showBack = !leading && m_showBack && m_onBack;
    m_backButton->setVisible(showBack);
    if (showBack)
        leading = m_backButton;
    if (leading) {
        leading->show();
        m_barLayout->addWidget(leading, 0, Qt::AlignVCenter);
    }

    QWidget *title = m_titleWidget ? m_titleWidget.data() : m_titleLabel;
    m_titleLabel->setVisible(!m_titleWidget);
    if (m_titleWidget)
        m_titleWidget->show();
    m_barLayout->addSpacing(leading ? AppContainerMetrics::kTitleSpacing / 2
                                    : AppContainerMetrics::kTitleSpacing -
                                          AppContainerMetrics::kBarPadding);
    if (m_centerTitle) {
        m_titleLabel->setAlignment(Qt::AlignCenter);
        m_barLayout->addWidget(title, 1, Qt::AlignCenter);
    } else {
        m_titleLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        m_barLayout->addWidget(title, 1, Qt::AlignVCenter);
    }
    m_barLayout->addSpacing(AppContainerMetrics::kTitleSpacing / 2);
    m_actionsBox->setVisible(!m_actions.isEmpty());
    m_barLayout->addWidget(m_actionsBox, 0, Qt::AlignVCenter);
}

void AppContainer::placeFloatingButton()
{
    if (!m_floating)
        return;
    const QSize size = m_floating->sizeHint().expandedTo(m_floating->minimumSize());
    m_floating->setGeometry(width() - size.width() - AppContainerMetrics::kFloatingButtonMargin,
                            height() - size.height() - AppContainerMetrics::kFloatingButtonMargin,
                            size.width(), size.height());
}

void AppContainer::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeFloatingButton();
}

void AppContainer::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_windowControlsApplied) {
        // The window is known once shown: move the bar's content clear of its controls.
        m_windowControlsApplied = true;
        appBarAvoidingWindowControls(m_bar);
    }
}

void AppContainer::paintEvent(QPaintEvent *)
{
    const Theme &theme = Theme::of(this);
    QPainter painter(this);
    painter.fillRect(rect(), theme.pageBackground());
    painter.fillRect(m_bar->geometry(), theme.appBarBackground());
}

} // namespace velmo
