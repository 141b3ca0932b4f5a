#include "features/app/app_page.h"

#include "core/services/audio_handler.h"
#include "core/time/clock.h"
#include "core/widgets/popup/overlay_portal.h"
#include "core/widgets/responsive.h"
#include "core/widgets/router/router_view.h"
#include "core/widgets/theme/system_appearance.h"
#include "core/widgets/theme/theme.h"
#include "core/widgets/toast/toast_host.h"
#include "features/app/app_appearance.h"
#include "features/app/locale_cubit.h"
#include "features/app/theme_mode_cubit.h"

#include <QDebug>
#include <QVBoxLayout>

#include <qcoro/qcorotask.h>

#include <algorithm>
#include <exception>
#include <stdexcept>

namespace velmo {

namespace {

void logAudioStopFailure(const QString &error)
{
    qDebug().noquote() << QStringLiteral("audioHandler.stop on detached failed: ") + error;
}

// Nobody waits for it: a failure is only logged.
QCoro::Task<void> stopAudio(AudioHandler &handler)
{
    try {
        co_await handler.stop();
    } catch (const std::exception &error) {
        logAudioStopFailure(QString::fromUtf8(error.what()));
    }
}

const AppPageServices &requireServices(const AppPageServices &services)
{
    if (!services.router || !services.pages || !services.themeModes || !services.locales ||
        !services.audioHandler || !services.lifecycle || !services.clock)
        throw std::invalid_argument("the root page needs every service");
    return services;
}

} // namespace

AppPage::AppPage(AppPageServices services, QWidget *parent)
    : QWidget(parent)
    , m_services(requireServices(services))
{
    setObjectName(QStringLiteral("AppPage"));
    setWindowTitle(QStringLiteral("Velmorakinto"));
    m_baseFontPointSize = font().pointSizeF();

    SystemAppearance *system = m_services.systemAppearance;
    if (!system)
        system = new SystemAppearance(this);
    bindApplicationTheme(*m_services.themeModes, *system, *this);
    bindLocalizations(*m_services.locales, *this);

    m_routerView = new RouterView(*m_services.router, *m_services.pages, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_routerView);

    connect(m_services.lifecycle, &AppLifecycleEvents::lifecycleStateChanged, this,
            &AppPage::handleLifecycle);
    refreshSystemTextScale();
}

void AppPage::refreshSystemTextScale()
{
    setSystemTextScale(m_services.systemTextScale ? m_services.systemTextScale() : 1.0);
}

bool AppPage::event(QEvent *event)
{
    // The system's text size changes with its settings, which the toolkit reports as a theme or
    // font change.
    if (event->type() == QEvent::ThemeChange || event->type() == QEvent::ApplicationFontChange)
        refreshSystemTextScale();
    return QWidget::event(event);
}

double AppPage::clampTextScale(double systemFactor, bool desktop)
{
    const double factor = systemFactor > 0 ? systemFactor : 1.0;
    return std::clamp(factor, kMinTextScale, desktop ? kMaxDesktopTextScale : kMaxMobileTextScale);
}

void AppPage::setSystemTextScale(double systemFactor)
{
    const double scale = clampTextScale(systemFactor, Responsive::isDesktop(hostTargetPlatform()));
    if (scale == m_textScale)
        return;
    m_textScale = scale;
    if (m_baseFontPointSize <= 0)
        return;
    QFont scaled = font();
    scaled.setPointSizeF(m_baseFontPointSize * m_textScale);
    setFont(scaled);
}

void AppPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The toasts and the loading overlay stand over the whole window the page is shown in; the
    // window's floating content anchors through its main portal.
    ToastHost::install(*window(), *m_services.clock);
    OverlayPortalHost::install(*window(), QString(OverlayPortalHost::kMainLabel));
}

void AppPage::handleLifecycle(AppLifecycleState state)
{
    // Only the end of the view concerns the root; the configuration holder follows the others.
    if (state == AppLifecycleState::detached)
        stopAudio(*m_services.audioHandler);
}

} // namespace velmo
