#include "features/notices/changelog_content.h"

#include "core/widgets/parts/text_parts.h"
#include "core/widgets/theme/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace velmo {

namespace {

using M = ChangelogContentMetrics;

class Bullet : public QWidget
{
public:
    explicit Bullet(QWidget *parent)
        : QWidget(parent)
    {
        setFixedSize(M::kBulletSize, M::kBulletSize);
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

QLabel *itemLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QStringLiteral("changelogItem"));
    label->setWordWrap(true);
    label->setTextFormat(Qt::RichText);
    QFont font = label->font();
    font.setPixelSize(qRound(M::kItemSize));
    label->setFont(font);
    label->setText(QStringLiteral("<p style=\"line-height:%1%\">%2</p>")
                       .arg(qRound(M::kItemLineHeight * 100))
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
            chip.fontSize = M::kTitleSize;
            chip.weight = QFont::Bold;
            chip.radius = M::kTitleRadius;
            chip.padding = M::kTitlePadding;
            auto *title = new TagWidget(*section.title, chip, this);
            title->setObjectName(QStringLiteral("changelogSectionTitle"));
            column->addWidget(title, 0, Qt::AlignLeft);
            column->addSpacing(M::kTitleGap);
        }
        for (const QString &item : section.items) {
            auto *row = new QHBoxLayout;
            row->setContentsMargins(0, 0, 0, 0);
            row->setSpacing(M::kBulletGap);
            auto *bulletBox = new QVBoxLayout;
            // The dot sits on the middle of the first line.
            bulletBox->setContentsMargins(
                0, qRound(M::kItemSize * M::kItemLineHeight / 2) - M::kBulletSize / 2, 0, 0);
            bulletBox->addWidget(new Bullet(this));
            bulletBox->addStretch();
            row->addLayout(bulletBox);
            row->addWidget(itemLabel(item, this), 1);
            column->addLayout(row);
            column->addSpacing(M::kItemGap);
        }
        column->addSpacing(M::kSectionGap);
    }
}

} // namespace velmo
