#include "features/app/placeholder_page.h"

#include "theme.h"

#include <QLabel>
#include <QVBoxLayout>

namespace velmo {

PlaceholderPage::PlaceholderPage(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("PlaceholderPage"));
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, AppTheme::kBackground);
    palette.setColor(QPalette::WindowText, AppTheme::kForeground);
    setPalette(palette);

    auto *title = new QLabel(QStringLiteral("Velmorakinto"), this);
    title->setObjectName(QStringLiteral("PlaceholderTitle"));
    title->setAlignment(Qt::AlignCenter);
    QFont font = title->font();
    font.setPointSizeF(AppTheme::kPlaceholderTitlePointSize);
    font.setWeight(QFont::DemiBold);
    title->setFont(font);

    auto *layout = new QVBoxLayout(this);
    layout->addStretch();
    layout->addWidget(title);
    layout->addStretch();
}

} // namespace velmo
