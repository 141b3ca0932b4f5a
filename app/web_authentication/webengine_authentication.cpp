#include "web_authentication/webengine_authentication.h"

#include "core/api_client/api_exceptions.h"
#include "core/platform/platform_call_exception.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineUrlScheme>
#include <QWebEngineView>

#include <qcoro/qcorosignal.h>

#include <optional>

namespace velmo {

namespace webengine_authentication_detail {

constexpr char kAppScheme[] = "velmorakinto";

void registerScheme(const QByteArray &name)
{
    if (QWebEngineUrlScheme::schemeByName(name).name() == name)
        return;
    QWebEngineUrlScheme scheme(name);
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Path);
    // Reachable from the web pages that redirect to it.
    scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::CorsEnabled);
    QWebEngineUrlScheme::registerScheme(scheme);
}

// Stops at the first main-frame navigation to the callback scheme.
class CallbackPage final : public QWebEnginePage
{
public:
    CallbackPage(QWebEngineProfile *profile, QString scheme, std::function<void(QUrl)> onCallback,
                 QObject *parent)
        : QWebEnginePage(profile, parent)
        , m_scheme(std::move(scheme))
        , m_onCallback(std::move(onCallback))
    {}

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override
    {
        if (isMainFrame && url.scheme().compare(m_scheme, Qt::CaseInsensitive) == 0) {
            if (m_onCallback)
                std::exchange(m_onCallback, nullptr)(url);
            return false;
        }
        return QWebEnginePage::acceptNavigationRequest(url, type, isMainFrame);
    }

private:
    QString m_scheme;
    std::function<void(QUrl)> m_onCallback;
};

// The authorization window; ends accepted with the callback address, rejected when closed.
class AuthenticationDialog final : public QDialog
{
public:
    AuthenticationDialog(const QUrl &page, const QString &scheme)
    {
        setAttribute(Qt::WA_DeleteOnClose, false);
        resize(480, 720);
        // An off-the-record profile of its own: nothing of the sign-in stays on disk.
        m_profile = new QWebEngineProfile(this);
        m_view = new QWebEngineView(this);
        const auto complete = [this](QUrl url) {
            if (m_callback)
                return;
            m_callback = std::move(url);
            accept();
        };
        auto *callbackPage = new CallbackPage(m_profile, scheme, complete, m_view);
        m_view->setPage(callbackPage);
        connect(callbackPage, &QWebEnginePage::titleChanged, this, &QWidget::setWindowTitle);
        connect(callbackPage, &QWebEnginePage::renderProcessTerminated, this,
                [this](QWebEnginePage::RenderProcessTerminationStatus status) {
                    if (status == QWebEnginePage::NormalTerminationStatus || m_callback)
                        return;
                    m_unavailable = true;
                    reject();
                });
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(m_view);
        m_view->load(page);
    }

    ~AuthenticationDialog() override
    {
        // The page goes before its profile.
        delete m_view;
    }

    const std::optional<QUrl> &callback() const { return m_callback; }
    bool unavailable() const { return m_unavailable; }

private:
    QWebEngineProfile *m_profile = nullptr;
    QWebEngineView *m_view = nullptr;
    std::optional<QUrl> m_callback;
    bool m_unavailable = false;
};

[[noreturn]] void throwUnavailable()
{
    throw BadStateException(QStringLiteral("Webview is not available"));
}

} // namespace webengine_authentication_detail

using namespace webengine_authentication_detail;

void WebEngineAuthentication::registerCallbackSchemes()
{
    registerScheme(kAppScheme);
}

QCoro::Task<QUrl> WebEngineAuthentication::authenticate(QUrl page, QString callbackScheme)
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        throwUnavailable();
    registerCallbackSchemes();
    registerScheme(callbackScheme.toLatin1());

    QPointer<AuthenticationDialog> dialog = new AuthenticationDialog(page, callbackScheme);
    dialog->show();
    co_await qCoro(dialog.data(), &QDialog::finished);
    if (!dialog)
        throw PlatformCallException(QStringLiteral("CANCELED"));
    const std::optional<QUrl> callback = dialog->callback();
    const bool unavailable = dialog->unavailable();
    dialog->hide();
    dialog->deleteLater();
    if (callback)
        co_return *callback;
    if (unavailable)
        throwUnavailable();
    throw PlatformCallException(QStringLiteral("CANCELED"));
}

} // namespace velmo
