#pragma once

// Chips and choice rows: one Chip, OptionChips (single choice over options, with an extra chip
// for a value outside them and a custom chip), MultiOptionChips (several chosen) and
// SegmentedControl (a row of exclusive segments). Keys given to chips become the chips' object
// names, so tests and screens can find them.

#include "core/widgets/parts/flow_layout.h"

#include <QAbstractButton>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

namespace velmo {

struct ChipMetrics
{
    static constexpr int kHeight = 32;
    static constexpr int kPaddingX = 12;
    static constexpr int kLeadingGap = 6;
    static constexpr qreal kRadius = 8;
    static constexpr qreal kFontSize = 13;
    static constexpr qreal kBorderWidth = 1;
    // OptionChips' wrap.
    static constexpr int kOptionSpacing = 2;
    static constexpr int kOptionRunSpacing = 4;
    // MultiOptionChips' wrap.
    static constexpr int kMultiSpacing = 8;
    static constexpr int kMultiRunSpacing = 8;
};

// One chip: a label, optionally a leading part (an icon, a flag), selected or not. A chip
// without a tap action does not react.
class Chip : public QAbstractButton
{
    Q_OBJECT

public:
    explicit Chip(const QString &label, bool selected = false, std::function<void()> onTap = {},
                  QWidget *parent = nullptr);

    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    void setOnTap(std::function<void()> onTap);
    // A part before the label; the chip takes it.
    void setLeading(QWidget *leading);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void updateState();
    QFont labelFont() const;

    bool m_selected;
    std::function<void()> m_onTap;
    QPointer<QWidget> m_leading;
};

// What one chip of a row shows and does.
struct ChipSpec
{
    QString label;
    bool selected = false;
    std::function<void()> onTap;
    QString key;
};

// A wrapping row of chips built from specs; rebuilt whenever the specs change.
class ChipWrap : public QWidget
{
    Q_OBJECT

public:
    explicit ChipWrap(int spacing, int runSpacing, QWidget *parent = nullptr);

    void setChips(const QList<ChipSpec> &chips);
    QList<Chip *> chips() const;
    // The chip with a key, or none.
    Chip *chip(const QString &key) const;

private:
    FlowLayout *m_layout;
};

// Options of a single-choice chip row over a value type T (compared with ==).
template<typename T>
struct OptionChipsConfig
{
    QList<T> options;
    std::optional<T> value;
    std::function<QString(const T &)> labelOf;
    std::function<void(const T &)> onSelected;
    // The extra chip for a value outside the options shows this text of it (the label when
    // none).
    std::function<QString(const T &)> valueText = {};
    // A last unselected chip with this label, running onCustom; also what the extra chip runs.
    std::optional<QString> customLabel = std::nullopt;
    std::function<void()> onCustom = {};
    bool enabled = true;
    std::function<QString(const T &)> keyOf = {};
    QString customKey = {};
};

// The chip of one option: its label and key, selected or not; a tap runs onTap with the option
// when enabled.
template<typename T>
ChipSpec optionChipSpec(const T &option, bool selected,
                        const std::function<QString(const T &)> &labelOf,
                        const std::function<QString(const T &)> &keyOf, bool enabled,
                        const std::function<void(const T &)> &onTap)
{
    ChipSpec spec{
        labelOf ? labelOf(option) : QString(), selected, {}, keyOf ? keyOf(option) : QString()};
    if (enabled && onTap)
        spec.onTap = [onTap, option] { onTap(option); };
    return spec;
}

// The chips of a single-choice row: one per option, selected when equal to the value; when the
// value is set and not among the options, an extra selected chip with the value as text that
// runs onCustom; when a custom label and onCustom are given, a last unselected chip with that
// label that runs onCustom. Nothing reacts when not enabled.
template<typename T>
QList<ChipSpec> optionChipSpecs(const OptionChipsConfig<T> &config)
{
    QList<ChipSpec> specs;
    bool valueListed = false;
    for (const T &option : config.options) {
        const bool selected = config.value && *config.value == option;
        valueListed = valueListed || selected;
        specs.append(optionChipSpec(option, selected, config.labelOf, config.keyOf, config.enabled,
                                    config.onSelected));
    }
    const auto custom = [&]() -> std::function<void()> {
        if (!config.enabled || !config.onCustom)
            return {};
        return config.onCustom;
    };
    if (config.value && !valueListed) {
        const auto &text = config.valueText ? config.valueText : config.labelOf;
        specs.append({text ? text(*config.value) : QString(), true, custom(), config.customKey});
    }
    if (config.customLabel && config.onCustom)
        specs.append({*config.customLabel, false, custom(), config.customKey});
    return specs;
}

template<typename T>
class OptionChips : public ChipWrap
{
public:
    explicit OptionChips(OptionChipsConfig<T> config, QWidget *parent = nullptr)
        : ChipWrap(ChipMetrics::kOptionSpacing, ChipMetrics::kOptionRunSpacing, parent)
    {
        setConfig(std::move(config));
    }

    void setConfig(OptionChipsConfig<T> config)
    {
        m_config = std::move(config);
        setChips(optionChipSpecs(m_config));
    }
    const OptionChipsConfig<T> &config() const { return m_config; }

private:
    OptionChipsConfig<T> m_config;
};

template<typename T>
struct MultiOptionChipsConfig
{
    QList<T> options;
    std::function<bool(const T &)> isSelected;
    std::function<QString(const T &)> labelOf;
    std::function<void(const T &)> onToggle;
    std::function<QString(const T &)> keyOf = {};
    bool enabled = true;
};

// A wrapping row of chips of which any number are selected; a tap toggles one.
template<typename T>
class MultiOptionChips : public ChipWrap
{
public:
    explicit MultiOptionChips(MultiOptionChipsConfig<T> config, QWidget *parent = nullptr)
        : ChipWrap(ChipMetrics::kMultiSpacing, ChipMetrics::kMultiRunSpacing, parent)
    {
        setConfig(std::move(config));
    }

    void setConfig(MultiOptionChipsConfig<T> config)
    {
        m_config = std::move(config);
        QList<ChipSpec> specs;
        for (const T &option : m_config.options) {
            specs.append(optionChipSpec(option, m_config.isSelected && m_config.isSelected(option),
                                        m_config.labelOf, m_config.keyOf, m_config.enabled,
                                        m_config.onToggle));
        }
        setChips(specs);
    }

private:
    MultiOptionChipsConfig<T> m_config;
};

struct SegmentedControlMetrics
{
    static constexpr int kHeight = 36;
    static constexpr int kPaddingX = 12;
    static constexpr qreal kRadius = 8;
    static constexpr qreal kFontSize = 13;
    static constexpr qreal kBorderWidth = 1;
};

// A row of mutually exclusive segments in one outlined box; the selected one filled. Segments
// are given by index; SegmentedControl<T> maps them to values.
class SegmentedControlBase : public QWidget
{
    Q_OBJECT

public:
    explicit SegmentedControlBase(QWidget *parent = nullptr);

    void setSegments(const QStringList &labels);
    void setSelectedIndex(int index);
    int selectedIndex() const { return m_selected; }
    // Called with the index of a tapped segment that was not selected.
    void setOnIndexTapped(std::function<void(int)> onTapped);
    int segmentCount() const { return int(m_labels.size()); }
    QRect segmentRect(int index) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    QFont labelFont() const;
    QList<int> segmentWidths() const;

    QStringList m_labels;
    int m_selected = -1;
    std::function<void(int)> m_onTapped;
};

template<typename T>
struct SegmentedControlSegment
{
    T value;
    QString label;
};

// A single choice with a required selection: selection is a set of values (one value) and
// a tap on another segment reports the new set.
template<typename T>
class SegmentedControl : public SegmentedControlBase
{
public:
    SegmentedControl(QList<SegmentedControlSegment<T>> segments, QSet<T> selected,
                     std::function<void(const QSet<T> &)> onSelectionChanged,
                     QWidget *parent = nullptr)
        : SegmentedControlBase(parent)
        , m_segments(std::move(segments))
        , m_onSelectionChanged(std::move(onSelectionChanged))
    {
        QStringList labels;
        for (const auto &segment : m_segments)
            labels.append(segment.label);
        setSegments(labels);
        setSelected(std::move(selected));
        setOnIndexTapped([this](int index) {
            if (auto onChanged = m_onSelectionChanged)
                onChanged(QSet<T>{m_segments.at(index).value});
        });
    }

    void setSelected(QSet<T> selected)
    {
        int index = -1;
        for (int i = 0; i < m_segments.size(); ++i) {
            if (selected.contains(m_segments.at(i).value)) {
                index = i;
                break;
            }
        }
        setSelectedIndex(index);
    }

private:
    QList<SegmentedControlSegment<T>> m_segments;
    std::function<void(const QSet<T> &)> m_onSelectionChanged;
};

} // namespace velmo
