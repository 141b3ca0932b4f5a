#pragma once

// The pages the router's view shows where no feature's page is: the "not available yet" page of
// a page that is not registered, the missing-arguments page, the router's error page for a
// location that no route matches, and the plain page of a shell that shows only its navigators.
//
// The first three are the kit's page scaffold (AppContainer): its back button (it pops through the
// router) and its bold title, not centred, over a centred text named "message".

#include "core/widgets/parts/app_container.h"

#include <QString>
#include <QWidget>

namespace velmo {

class AppLocalizations;
class Router;

// Metrics of the fallback pages' text, in logical pixels.
struct FallbackPageMetrics
{
    static constexpr int kBodyPixelSize = 14;
    static constexpr int kPadding = 16;
};

class FallbackPage : public AppContainer
{
    Q_OBJECT

public:
    // `objectName` names the page ("NotAvailablePage", ...); the router must outlive the page.
    FallbackPage(const QString &objectName, const QString &title, const QString &message,
                 Router &router, QWidget *parent = nullptr);
};

// Titled with the page's class name ("WordDetailPage").
FallbackPage *notAvailablePage(const QString &pageName, Router &router, QWidget *parent);
// "Batch import" / "Missing batch import arguments" in the catalog's language.
FallbackPage *missingArgumentsPage(const AppLocalizations &l10n, Router &router, QWidget *parent);
// The router's error as the message.
FallbackPage *routerErrorPage(const QString &error, Router &router, QWidget *parent);

// A shell page that is nothing but its navigators.
class PlainShellPage : public QWidget
{
    Q_OBJECT

public:
    PlainShellPage(QWidget *navigators, QWidget *parent = nullptr);
};

} // namespace velmo
