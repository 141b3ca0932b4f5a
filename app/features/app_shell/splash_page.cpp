#include "features/app_shell/splash_page.h"

#include "core/time/clock.h"
#include "core/utils/stack_trace.h"
#include "core/widgets/theme/theme.h"
#include "features/app_config/app_config_cubit.h"
#include "features/app_shell/privacy_consent_dialog.h"
#include "features/onboarding/onboarding_cubit.h"

#include <QDebug>
#include <QPainter>

#include <exception>
#include <stdexcept>

namespace velmo {

namespace {

// Debug lines (quiet unless debug output is turned on); coroutines log through these.
void logConfigRetry(const QString &error)
{
    qDebug().noquote() << QStringLiteral("无法读取 AppConfigCubit，等待重试: ") + error;
}

void logSplashError(const QString &error)
{
    qDebug().noquote() << QStringLiteral("Splash 页面错误: ") + error;
    qDebug().noquote() << QStringLiteral("堆栈跟踪: ") +
                              currentStackTrace().join(QLatin1Char('\n'));
}

void logNavigationError(const QString &error)
{
    qDebug().noquote() << QStringLiteral("导航错误: ") + error;
    qDebug().noquote() << QStringLiteral("堆栈跟踪: ") +
                              currentStackTrace().join(QLatin1Char('\n'));
}

QString describe(std::exception_ptr error)
{
    try {
        std::rethrow_exception(std::move(error));
    } catch (const std::exception &thrown) {
        return QString::fromUtf8(thrown.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

const SplashServices &requireServices(const SplashServices &services)
{
    if (!services.clock || !services.appConfig || !services.onBoarding ||
        !services.initializeAnalytics || !services.hasValidSession || !services.goNamed ||
        !services.quit || !services.askConsent)
        throw std::invalid_argument("the splash page needs every service");
    return services;
}

} // namespace

SplashPage::SplashPage(SplashServices services, QWidget *parent)
    : QWidget(parent)
    , m_services(requireServices(services))
    , m_logo(logoResource())
{
    setObjectName(QStringLiteral("SplashPage"));
}

SplashPage::~SplashPage()
{
    m_lifetime.release();
}

QRect SplashPage::logoRect() const
{
    if (m_logo.isNull())
        return {};
    const QSize fitted = m_logo.size().scaled(kLogoWidth, kLogoHeight, Qt::KeepAspectRatio);
    QRect placed(QPoint(0, 0), fitted);
    placed.moveCenter(rect().center());
    return placed;
}

void SplashPage::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Theme::of(this).pageBackground());
    if (!m_logo.isNull()) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawPixmap(logoRect(), m_logo);
    }
}

void SplashPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_started)
        return;
    m_started = true;
    m_startTimer = m_services.clock->schedule(kStartDelay, [this] {
        m_startTimer.reset();
        Q_EMIT checkStarted();
        checkPrivacyAndNavigate();
    });
}

QCoro::Task<void> SplashPage::checkPrivacyAndNavigate()
{
    const LifetimeToken alive = m_lifetime.token();
    // Kept by value: the page may go while a step waits.
    const SplashServices services = m_services;
    try {
        AppConfigCubit *config = nullptr;
        try {
            config = &services.appConfig();
        } catch (const std::exception &error) {
            logConfigRetry(QString::fromUtf8(error.what()));
        }
        if (!config) {
            co_await sleepFor(*services.clock, kRetryDelay);
            if (!alive)
                co_return;
            config = &services.appConfig();
        }
        if (config->state().privacyConsent) {
            co_await initializeAndNavigate();
            co_return;
        }
        const bool agreed = co_await services.askConsent(*this);
        if (!alive)
            co_return;
        if (!agreed) {
            services.quit();
            co_return;
        }
        config->setPrivacyConsent();
        co_await initializeAndNavigate();
    } catch (...) {
        logSplashError(describe(std::current_exception()));
        services.quit();
    }
}

QCoro::Task<void> SplashPage::initializeAndNavigate()
{
    const LifetimeToken alive = m_lifetime.token();
    const SplashServices services = m_services;
    if (!alive)
        co_return;
    AppConfigCubit &config = services.appConfig();
    co_await config.fetchChannelFlags();
    if (!alive)
        co_return;
    const AppConfigState &flags = config.state();
    co_await services.initializeAnalytics(flags.enablePosthogLifecycleEvents.value_or(false),
                                          flags.enablePosthogRageclickEvents.value_or(false),
                                          flags.enablePosthogScreenEvents.value_or(false));
    if (services.warmUpMediaFileTypes)
        services.warmUpMediaFileTypes();
    if (!alive)
        co_return;
    services.appConfig().getLanguageConfigWithRetry();
    if (!alive)
        co_return;
    navigateOn();
}

void SplashPage::navigateOn()
{
    // Kept by value: a navigation replaces this page.
    const SplashServices services = m_services;
    try {
        const bool validSession = services.hasValidSession();
        const bool onBoarded = services.onBoarding().state().completed;
        QString route;
        if (!onBoarded)
            route = QStringLiteral("onboarding");
        else if (!validSession)
            route = QStringLiteral("auth");
        else
            route = QStringLiteral("app");
        if (!services.goNamed(route))
            throw std::runtime_error("no route named " + route.toStdString());
    } catch (...) {
        logNavigationError(describe(std::current_exception()));
        try {
            if (services.goNamed(QStringLiteral("auth")))
                return;
        } catch (...) {
        }
        services.quit();
    }
}

} // namespace velmo
