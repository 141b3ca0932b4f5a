#pragma once

// A drop-down menu opened from a trigger: a popup at most 280 wide under the trigger, one row
// per entry (label, optional subtitle or trailing text, hint), the entry of the current value
// marked. Choosing an enabled entry closes the menu and reports its value; a tap on a disabled
// entry runs its own action when it has one and reports nothing. The trigger is a plain button
// around the trigger part, or whatever the builder makes of the open action (none when no entry
// is enabled) and the trigger part.

#include <QFrame>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

namespace velmo {

struct AppDropdownMenuMetrics
{
    static constexpr int kMaxWidth = 280;
    static constexpr int kMinWidth = 160;
    static constexpr int kRowPaddingX = 16;
    static constexpr int kRowPaddingY = 10;
    static constexpr int kPadding = 6;
    static constexpr qreal kRadius = 12;
    static constexpr qreal kLabelSize = 14;
    static constexpr qreal kSecondarySize = 12;
    static constexpr int kCheckSize = 16;
    static constexpr int kOffset = 4;
};

// One entry, by index in the menu; AppDropdownMenu<T> pairs entries with values.
struct DropdownEntry
{
    QString label;
    std::optional<QString> subtitle = std::nullopt;
    std::optional<QString> trailing = std::nullopt;
    // Shown under the label; the disabled hint instead while the entry is disabled.
    std::optional<QString> hint = std::nullopt;
    std::optional<QString> disabledHint = std::nullopt;
    bool enabled = true;
    std::function<void()> onTapWhileDisabled = {};
    bool selected = false;
};

// The popup of the menu: a card of rows under the trigger; closes on an outside click.
class DropdownPopup : public QFrame
{
    Q_OBJECT

public:
    DropdownPopup(const QList<DropdownEntry> &entries, std::function<void(int)> onChosen,
                  QWidget *parent = nullptr);

    // The row widget of an entry.
    QWidget *row(int index) const;
    int rowCount() const { return int(m_rows.size()); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<QWidget *> m_rows;
};

class AppDropdownMenuBase : public QWidget
{
    Q_OBJECT

public:
    using TriggerBuilder =
        std::function<QWidget *(std::function<void()> open, QWidget *triggerPart)>;

    // The menu takes the trigger part.
    explicit AppDropdownMenuBase(QWidget *triggerPart, TriggerBuilder builder = {},
                                 QWidget *parent = nullptr);

    // Opens the popup (when some entry is enabled).
    void open();
    DropdownPopup *popup() const { return m_popup; }
    QWidget *trigger() const { return m_trigger; }
    bool hasEnabledEntry() const;

protected:
    void setEntries(QList<DropdownEntry> entries, std::function<void(int)> onChosen);

private:
    void buildTrigger();

    QPointer<QWidget> m_triggerPart;
    TriggerBuilder m_builder;
    QPointer<QWidget> m_trigger;
    QList<DropdownEntry> m_entries;
    std::function<void(int)> m_onChosen;
    QPointer<DropdownPopup> m_popup;
};

template<typename T>
struct AppDropdownMenuItem
{
    T value;
    QString label;
    std::optional<QString> subtitle = std::nullopt;
    std::optional<QString> trailing = std::nullopt;
    std::optional<QString> hint = std::nullopt;
    std::optional<QString> disabledHint = std::nullopt;
    bool enabled = true;
    std::function<void()> onTapWhileDisabled = {};
};

template<typename T>
class AppDropdownMenu : public AppDropdownMenuBase
{
public:
    AppDropdownMenu(QList<AppDropdownMenuItem<T>> items, std::function<void(const T &)> onSelected,
                    std::optional<T> value, QWidget *triggerPart, TriggerBuilder builder = {},
                    QWidget *parent = nullptr)
        : AppDropdownMenuBase(triggerPart, std::move(builder), parent)
    {
        setItems(std::move(items), std::move(onSelected), std::move(value));
    }

    void setItems(QList<AppDropdownMenuItem<T>> items, std::function<void(const T &)> onSelected,
                  std::optional<T> value)
    {
        m_items = std::move(items);
        QList<DropdownEntry> entries;
        for (const auto &item : m_items) {
            entries.append({item.label, item.subtitle, item.trailing, item.hint, item.disabledHint,
                            item.enabled, item.onTapWhileDisabled, value && *value == item.value});
        }
        setEntries(std::move(entries), [this, onSelected = std::move(onSelected)](int index) {
            if (onSelected && index >= 0 && index < m_items.size())
                onSelected(m_items.at(index).value);
        });
    }

private:
    QList<AppDropdownMenuItem<T>> m_items;
};

} // namespace velmo
