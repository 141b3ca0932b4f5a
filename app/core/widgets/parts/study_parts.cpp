#include "core/widgets/parts/study_parts.h"

#include "core/utils/duration_text.h"
#include "core/widgets/button.h"
#include "core/widgets/parts/flow_layout.h"
#include "l10n/app_localizations.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace velmo {

LastStudiedMarker::LastStudiedMarker(QWidget *child, bool marked, std::optional<int> maxWidth,
                                     QWidget *badge, QWidget *parent)
    : QWidget(parent)
    , m_child(child)
    , m_badge(badge)
    , m_maxWidth(maxWidth)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (child)
        layout->addWidget(child);
    if (!marked && !badge)
        return;
    m_overlay = new QWidget(this);
    m_overlay->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *column = new QVBoxLayout(m_overlay);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(LastStudiedMarkerMetrics::kSpacing);
    if (marked) {
        m_tag = new TagWidget(AppLocalizations::of(this).lastStudiedHere());
        m_tag->setObjectName(QStringLiteral("lastStudiedHere"));
        column->addWidget(m_tag, 0, Qt::AlignLeft);
    }
    if (badge) {
        badge->setAttribute(Qt::WA_TransparentForMouseEvents);
        column->addWidget(badge, 0, Qt::AlignLeft);
    }
    m_overlay->raise();
}

bool LastStudiedMarker::showsMarker() const
{
    return m_overlay != nullptr;
}

void LastStudiedMarker::placeOverlay()
{
    if (!m_overlay)
        return;
    int available = width() - LastStudiedMarkerMetrics::kInset - LastStudiedMarkerMetrics::kEndRoom;
    if (m_maxWidth)
        available = std::min(available, *m_maxWidth);
    available = std::max(0, available);
    const QSize hint = m_overlay->sizeHint();
    m_overlay->setGeometry(LastStudiedMarkerMetrics::kInset, LastStudiedMarkerMetrics::kInset,
                           std::min(hint.width(), available), hint.height());
    m_overlay->raise();
}

void LastStudiedMarker::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeOverlay();
}

StudyTimeBreakdown::StudyTimeBreakdown(qint64 totalSeconds, const QList<StudyTimeTag> &tags,
                                       QWidget *parent)
    : QWidget(parent)
    , m_totalSeconds(totalSeconds)
    , m_tags(tags)
    , m_layout(new FlowLayout(this, StudyTimeBreakdownMetrics::kSpacing,
                              StudyTimeBreakdownMetrics::kRunSpacing))
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    rebuild();
}

QStringList StudyTimeBreakdown::texts() const
{
    QStringList result;
    for (int i = 0; i < m_layout->count(); ++i) {
        if (auto *tag = qobject_cast<TagWidget *>(m_layout->itemAt(i)->widget()))
            result.append(tag->text());
    }
    return result;
}

void StudyTimeBreakdown::rebuild()
{
    while (QLayoutItem *item = m_layout->takeAt(0)) {
        if (QWidget *widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    if (m_totalSeconds < 1) {
        setVisible(false);
        return;
    }
    const AppLocalizations &l10n = AppLocalizations::of(this);
    QStringList texts{l10n.totalWatchTime(QString::number(minutesRoundedUp(m_totalSeconds)))};
    for (const StudyTimeTag &tag : std::as_const(m_tags)) {
        if (tag.seconds > 0) {
            texts.append(tag.label + QLatin1Char(' ') +
                         QString::number(minutesRoundedUp(tag.seconds)) + QLatin1Char(' ') +
                         l10n.minutes());
        }
    }
    for (const QString &text : std::as_const(texts)) {
        TagOptions options;
        options.fontSize = StudyTimeBreakdownMetrics::kChipFontSize;
        options.weight = QFont::Normal;
        options.padding = StudyTimeBreakdownMetrics::kChipPadding;
        options.radius = StudyTimeBreakdownMetrics::kChipRadius;
        m_layout->addWidget(new TagWidget(text, options, this));
    }
}

ContentSourceHeader::ContentSourceHeader(ContentSourceHeaderConfig config, QWidget *parent)
    : QWidget(parent)
    , m_config(std::move(config))
{
    using Metrics = ContentSourceHeaderMetrics;
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Metrics::kSpacing);

    auto *top = new QHBoxLayout;
    top->setSpacing(Metrics::kCoverGap);
    if (!m_config.coverUrl.isEmpty() && m_config.cover) {
        m_cover = m_config.cover;
        m_cover->setFixedSize(Metrics::kCoverSize, Metrics::kCoverSize);
        top->addWidget(m_cover, 0, Qt::AlignTop);
    } else if (m_config.cover) {
        m_config.cover->deleteLater();
    }
    auto *side = new QVBoxLayout;
    side->setSpacing(Metrics::kSpacing / 2);
    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(Metrics::kFactSpacing);
    auto *title = new KitText(m_config.title,
                              TextStyle{.pixelSize = Metrics::kTitleSize, .weight = QFont::Bold});
    title->setObjectName(QStringLiteral("contentSourceTitle"));
    title->setWordWrap(true);
    title->setMaxLines(Metrics::kTitleMaxLines);
    titleRow->addWidget(title, 1);
    if (m_config.flag)
        titleRow->addWidget(m_config.flag, 0, Qt::AlignTop);
    side->addLayout(titleRow);
    if (!m_config.facts.isEmpty()) {
        auto *facts = new QWidget;
        auto *flow = new FlowLayout(facts, Metrics::kFactSpacing, Metrics::kFactSpacing / 2);
        for (QWidget *fact : std::as_const(m_config.facts))
            flow->addWidget(fact);
        side->addWidget(facts);
    }
    if (!m_config.actions.isEmpty()) {
        auto *actions = new QHBoxLayout;
        actions->setSpacing(Metrics::kFactSpacing);
        for (QWidget *action : std::as_const(m_config.actions))
            actions->addWidget(action);
        actions->addStretch(1);
        side->addLayout(actions);
    }
    side->addStretch(1);
    top->addLayout(side, 1);
    column->addLayout(top);

    const QString description = m_config.description.trimmed();
    if (!description.isEmpty()) {
        m_description =
            new KitText(description, TextStyle{.pixelSize = Metrics::kDescriptionSize}, this);
        m_description->setObjectName(QStringLiteral("contentSourceDescription"));
        m_description->setWordWrap(true);
        m_description->setColorOf([](const Theme &theme) { return theme.secondaryTextColor(); });
        column->addWidget(m_description);
        m_toggle = new Button(
            QString(), [this] { setExpanded(!m_expanded); }, ButtonSize::small, ButtonVariant::text,
            this);
        m_toggle->setObjectName(QStringLiteral("contentSourceDescriptionToggle"));
        m_toggle->setPadding(QMargins());
        column->addWidget(m_toggle, 0, Qt::AlignLeft);
    }
    updateDescription();
}

void ContentSourceHeader::setExpanded(bool expanded)
{
    m_expanded = expanded;
    updateDescription();
}

bool ContentSourceHeader::descriptionOverflows() const
{
    if (!m_description)
        return false;
    KitText probe(m_description->text(),
                  TextStyle{.pixelSize = ContentSourceHeaderMetrics::kDescriptionSize});
    probe.setWordWrap(true);
    const int width = std::max(1, m_description->width());
    const int full = probe.heightForWidth(width);
    probe.setMaxLines(ContentSourceHeaderMetrics::kDescriptionMaxLines);
    return full > probe.heightForWidth(width);
}

void ContentSourceHeader::updateDescription()
{
    if (!m_description)
        return;
    const bool overflows = descriptionOverflows();
    m_description->setMaxLines(
        m_expanded ? std::nullopt
                   : std::optional<int>(ContentSourceHeaderMetrics::kDescriptionMaxLines));
    m_toggle->setVisible(overflows || m_expanded);
    m_toggle->setText(m_expanded ? m_config.collapseLabel
                                 : QStringLiteral("\u2026 ") + m_config.expandLabel);
    m_toggle->updateGeometry();
    // The header's height for its width changed with the description's lines.
    updateGeometry();
}

void ContentSourceHeader::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    updateDescription();
}

} // namespace velmo
