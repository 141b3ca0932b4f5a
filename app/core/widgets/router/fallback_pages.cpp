#include "core/widgets/router/fallback_pages.h"

#include "core/router/missing_arguments_texts.h"
#include "core/router/router.h"

#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace velmo {

FallbackPage::FallbackPage(const QString &objectName, const QString &title, const QString &message,
                           Router &router, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(objectName);
    auto *back = new QToolButton(this);
    back->setObjectName(QStringLiteral("back"));
    back->setArrowType(Qt::LeftArrow);
    back->setAutoRaise(true);
    // The page may go while its button's signal runs: the pop is only started here.
    connect(back, &QToolButton::clicked, this, [&router] { router.pop(); });

    auto *titleLabel = new QLabel(title, this);
    titleLabel->setObjectName(QStringLiteral("title"));
    QFont titleFont = titleLabel->font();
    titleFont.setPixelSize(FallbackPageMetrics::kTitlePixelSize);
    titleFont.setBold(true);
    titleLabel->setFont(titleFont);
    titleLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(FallbackPageMetrics::kPadding / 2, 0, FallbackPageMetrics::kPadding, 0);
    bar->setSpacing(FallbackPageMetrics::kBarSpacing);
    bar->addWidget(back);
    bar->addWidget(titleLabel, 1);
    auto *barWidget = new QWidget(this);
    barWidget->setFixedHeight(FallbackPageMetrics::kBarHeight);
    barWidget->setLayout(bar);

    auto *messageLabel = new QLabel(message, this);
    messageLabel->setObjectName(QStringLiteral("message"));
    QFont bodyFont = messageLabel->font();
    bodyFont.setPixelSize(FallbackPageMetrics::kBodyPixelSize);
    messageLabel->setFont(bodyFont);
    messageLabel->setAlignment(Qt::AlignCenter);
    messageLabel->setWordWrap(true);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(barWidget);
    layout->addWidget(messageLabel, 1);
}

FallbackPage *notAvailablePage(const QString &pageName, Router &router, QWidget *parent)
{
    return new FallbackPage(QStringLiteral("NotAvailablePage"), pageName,
                            QStringLiteral("This page is not available yet."), router, parent);
}

FallbackPage *missingArgumentsPage(const AppLocalizations &l10n, Router &router, QWidget *parent)
{
    const MissingArgumentsTexts texts = missingArgumentsTexts(l10n);
    return new FallbackPage(QStringLiteral("MissingArgumentsPage"), texts.title, texts.message,
                            router, parent);
}

FallbackPage *routerErrorPage(const QString &error, Router &router, QWidget *parent)
{
    return new FallbackPage(QStringLiteral("RouterErrorPage"), QStringLiteral("Page Not Found"),
                            error, router, parent);
}

PlainShellPage::PlainShellPage(QWidget *navigators, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("PlainShellPage"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(navigators);
}

} // namespace velmo
