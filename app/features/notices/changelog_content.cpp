#include "features/notices/changelog_content.h"

#include "core/widgets/parts/text_parts.h"
#include "core/widgets/theme/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace velmo {

namespace {

using ContentMetrics = ChangelogContentMetrics;

class ChangelogBullet : public QWidget
{
public:
    explicit ChangelogBullet(QWidget *parent)
        : QWidget(parent)
    {
        setFixedSize(ContentMetrics::kBulletSize, ContentMetrics::kBulletSize);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Theme::of(this).colors.primary);
        painter.drawEllipse(rect());
    }
};

QLabel *changelogItemLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QStringLiteral("changelogItem"));
    label->setWordWrap(true);
    label->setTextFormat(Qt::RichText);
    QFont font = label->font();
    font.setPixelSize(qRound(ContentMetrics::kItemSize));
    label->setFont(font);
    label->setText(QStringLiteral("<p style=\"line-height:%1%\">%2</p>")
                       .arg(qRound(ContentMetrics::kItemLineHeight * 100))
                       .arg(text.toHtmlEscaped()));
    return label;
}

} // namespace

ChangelogContent::ChangelogContent(const QList<ChangelogSection> &sections,
                                   const QStringList &entries,
                                   const std::optional<QString> &fallbackTitle, int topSpacing,
                                   QWidget *parent)
    : QWidget(parent)
    , m_sections(resolveChangelogSections(sections, entries, fallbackTitle))
{
    setObjectName(QStringLiteral("ChangelogContent"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (m_sections.isEmpty()) {
        hide();
        return;
    }
    if (topSpacing > 0)
        column->addSpacing(topSpacing);
    for (const ResolvedChangelogSection &section : m_sections) {
        if (section.title) {
            TagOptions chip;
            chip.fontSize = ContentMetrics::kTitleSize;
            chip.weight = QFont::Bold;
            chip.radius = ContentMetrics::kTitleRadius;
            chip.padding = ContentMetrics::kTitlePadding;
            auto *title = new TagWidget(*section.title, chip, this);
            title->setObjectName(QStringLiteral("changelogSectionTitle"));
            column->addWidget(title, 0, Qt::AlignLeft);
            column->addSpacing(ContentMetrics::kTitleGap);
        }
        for (const QString &item : section.items) {
            auto *row = new QHBoxLayout;
            row->setContentsMargins(0, 0, 0, 0);
            row->setSpacing(ContentMetrics::kBulletGap);
            auto *bulletBox = new QVBoxLayout;
            // The dot sits on the middle of the first line.
            bulletBox->setContentsMargins(
                0,
                qRound(ContentMetrics::kItemSize * ContentMetrics::kItemLineHeight / 2) -
                    ContentMetrics::kBulletSize / 2,
                0, 0);
            bulletBox->addWidget(new ChangelogBullet(this));
            bulletBox->addStretch();
            row->addLayout(bulletBox);
            row->addWidget(changelogItemLabel(item, this), 1);
            column->addLayout(row);
            column->addSpacing(ContentMetrics::kItemGap);
        }
        column->addSpacing(ContentMetrics::kSectionGap);
    }
}

} // namespace velmo
