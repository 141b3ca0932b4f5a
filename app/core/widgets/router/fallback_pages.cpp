#include "core/widgets/router/fallback_pages.h"

#include "core/router/missing_arguments_texts.h"
#include "core/router/router.h"

#include "core/widgets/paint_util.h"

#include <QLabel>
#include <QVBoxLayout>

namespace velmo {

FallbackPage::FallbackPage(const QString &objectName, const QString &title, const QString &message,
                           Router &router, QWidget *parent)
    : AppContainer(nullptr, parent)
{
    setObjectName(objectName);
    setTitle(title);
    setCenterTitle(false);
    setShowBackButton(true);
    // The page may go while its button's signal runs: the pop is only started here.
    setBackAction([&router] { router.pop(); });

    auto *messageLabel = new QLabel(message);
    messageLabel->setObjectName(QStringLiteral("message"));
    messageLabel->setFont(fontOf(messageLabel->font(), FallbackPageMetrics::kBodyPixelSize));
    messageLabel->setTextFormat(Qt::PlainText);
    messageLabel->setAlignment(Qt::AlignCenter);
    messageLabel->setWordWrap(true);
    messageLabel->setContentsMargins(FallbackPageMetrics::kPadding, FallbackPageMetrics::kPadding,
                                     FallbackPageMetrics::kPadding, FallbackPageMetrics::kPadding);
    setBody(messageLabel);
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
