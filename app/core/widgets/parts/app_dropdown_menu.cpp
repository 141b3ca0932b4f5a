#include "core/widgets/parts/app_dropdown_menu.h"

#include "core/widgets/button.h"
#include "core/widgets/icons/icons.h"
#include "core/widgets/paint_util.h"
#include "core/widgets/parts/text_parts.h"
#include "core/widgets/theme/theme.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QVBoxLayout>

namespace velmo {

namespace {

// One row of the popup; reports a click on it.
class DropdownRow : public QWidget
{
public:
    DropdownRow(const DropdownEntry &entry, std::function<void()> onClick, QWidget *parent)
        : QWidget(parent)
        , m_onClick(std::move(onClick))
        , m_enabled(entry.enabled)
    {
        setAttribute(Qt::WA_Hover);
        if (m_enabled || entry.onTapWhileDisabled)
            setCursor(Qt::PointingHandCursor);
        using Metrics = AppDropdownMenuMetrics;
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(Metrics::kRowPaddingX, Metrics::kRowPaddingY, Metrics::kRowPaddingX,
                                Metrics::kRowPaddingY);
        row->setSpacing(Metrics::kRowPaddingX / 2);
        auto *column = new QVBoxLayout;
        column->setSpacing(2);
        const bool enabled = entry.enabled;
        auto *label = new KitText(entry.label, TextStyle{.pixelSize = Metrics::kLabelSize}, this);
        label->setColorOf([enabled](const Theme &theme) {
            return enabled ? theme.colors.onSurface
                           : colorWithOpacity(theme.colors.onSurface, kDisabledContentOpacity);
        });
        column->addWidget(label);
        const std::optional<QString> hint =
            !enabled && entry.disabledHint ? entry.disabledHint : entry.hint;
        for (const std::optional<QString> &secondary : {entry.subtitle, hint}) {
            if (!secondary || secondary->isEmpty())
                continue;
            auto *text =
                new KitText(*secondary, TextStyle{.pixelSize = Metrics::kSecondarySize}, this);
            text->setWordWrap(true);
            text->setColorOf([](const Theme &theme) { return theme.secondaryTextColor(); });
            column->addWidget(text);
        }
        row->addLayout(column, 1);
        if (entry.trailing) {
            auto *trailing =
                new KitText(*entry.trailing, TextStyle{.pixelSize = Metrics::kSecondarySize}, this);
            trailing->setColorOf([](const Theme &theme) { return theme.secondaryTextColor(); });
            row->addWidget(trailing, 0, Qt::AlignVCenter);
        }
        auto *check = new AppIcon(Icons::check, Metrics::kCheckSize, std::nullopt, this);
        check->setColorOf([](const Theme &theme) { return theme.colors.primary; });
        QSizePolicy policy = check->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        check->setSizePolicy(policy);
        check->setVisible(entry.selected);
        check->setObjectName(QStringLiteral("dropdownSelected"));
        row->addWidget(check, 0, Qt::AlignVCenter);
    }

protected:
    void mousePressEvent(QMouseEvent *event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
            if (auto onClick = m_onClick)
                onClick();
        }
    }
    void paintEvent(QPaintEvent *) override
    {
        if (!m_enabled || !underMouse())
            return;
        QPainter painter(this);
        painter.fillRect(rect(),
                         colorWithOpacity(Theme::of(this).colors.onSurface, kHoverLayerOpacity));
    }

private:
    std::function<void()> m_onClick;
    bool m_enabled;
};

} // namespace

DropdownPopup::DropdownPopup(const QList<DropdownEntry> &entries, std::function<void(int)> onChosen,
                             QWidget *parent)
    : QFrame(parent, Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_TranslucentBackground);
    auto *column = new QVBoxLayout(this);
    const int padding = AppDropdownMenuMetrics::kPadding;
    column->setContentsMargins(0, padding, 0, padding);
    column->setSpacing(0);
    for (int i = 0; i < entries.size(); ++i) {
        const DropdownEntry &entry = entries.at(i);
        std::function<void()> onClick;
        if (entry.enabled) {
            onClick = [this, onChosen, i] {
                close();
                if (onChosen)
                    onChosen(i);
            };
        } else if (entry.onTapWhileDisabled) {
            onClick = entry.onTapWhileDisabled;
        }
        auto *row = new DropdownRow(entry, onClick, this);
        m_rows.append(row);
        column->addWidget(row);
    }
    setMaximumWidth(AppDropdownMenuMetrics::kMaxWidth);
    setMinimumWidth(AppDropdownMenuMetrics::kMinWidth);
}

QWidget *DropdownPopup::row(int index) const
{
    return index >= 0 && index < m_rows.size() ? m_rows.at(index) : nullptr;
}

void DropdownPopup::paintEvent(QPaintEvent *)
{
    const Theme &theme = Theme::of(parentWidget() ? static_cast<QObject *>(parentWidget())
                                                  : static_cast<QObject *>(this));
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5),
                        AppDropdownMenuMetrics::kRadius, AppDropdownMenuMetrics::kRadius);
    painter.fillPath(path, theme.colors.surfaceContainer);
    painter.setPen(QPen(theme.colors.outlineVariant, 1));
    painter.drawPath(path);
}

AppDropdownMenuBase::AppDropdownMenuBase(QWidget *triggerPart, TriggerBuilder builder,
                                         QWidget *parent)
    : QWidget(parent)
    , m_triggerPart(triggerPart)
    , m_builder(std::move(builder))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

bool AppDropdownMenuBase::hasEnabledEntry() const
{
    return std::any_of(m_entries.cbegin(), m_entries.cend(),
                       [](const DropdownEntry &entry) { return entry.enabled; });
}

void AppDropdownMenuBase::setEntries(QList<DropdownEntry> entries,
                                     std::function<void(int)> onChosen)
{
    m_entries = std::move(entries);
    m_onChosen = std::move(onChosen);
    buildTrigger();
}

void AppDropdownMenuBase::buildTrigger()
{
    std::function<void()> openAction;
    if (hasEnabledEntry())
        openAction = [this] { open(); };
    if (m_trigger) {
        if (auto *button = qobject_cast<Button *>(m_trigger.data());
            button && !m_builder && button->child() == m_triggerPart) {
            button->setOnPressed(openAction);
            return;
        }
        // A built trigger is built again; the trigger part stays.
        if (m_triggerPart)
            m_triggerPart->setParent(this);
        m_trigger->deleteLater();
    }
    QWidget *trigger =
        m_builder ? m_builder(openAction, m_triggerPart)
                  : new Button(m_triggerPart, openAction, ButtonSize::medium, ButtonVariant::plain);
    m_trigger = trigger;
    if (trigger)
        layout()->addWidget(trigger);
}

void AppDropdownMenuBase::open()
{
    if (!hasEnabledEntry())
        return;
    if (m_popup)
        m_popup->close();
    const std::function<void(int)> onChosen = m_onChosen;
    auto *popup = new DropdownPopup(m_entries, onChosen, this);
    m_popup = popup;
    const QSize hint =
        popup->sizeHint().boundedTo(QSize(AppDropdownMenuMetrics::kMaxWidth, QWIDGETSIZE_MAX));
    const QWidget *anchor = m_trigger ? m_trigger.data() : this;
    const QPoint below =
        anchor->mapToGlobal(QPoint(0, anchor->height() + AppDropdownMenuMetrics::kOffset));
    popup->setGeometry(QRect(
        below, QSize(std::max(hint.width(), AppDropdownMenuMetrics::kMinWidth), hint.height())));
    popup->show();
}

} // namespace velmo
