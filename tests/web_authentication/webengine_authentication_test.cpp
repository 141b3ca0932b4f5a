// The sign-in window over Qt WebEngine on a real X server: a page on the loopback server that
// redirects to the callback scheme completes with the full callback address, and closing the
// window fails as CANCELED.
#include "core/platform/platform_call_exception.h"
#include "support/await_task.h"
#include "support/loopback_http_server.h"
#include "support/wait_until.h"
#include "web_authentication/webengine_authentication.h"

#include <QApplication>
#include <QDialog>

#include <gtest/gtest.h>

namespace velmo {
namespace {

using testing::ServerResponse;

// The web engine shares its OpenGL contexts; the attribute must be set before the application.
const bool kSharedContexts = [] {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    WebEngineAuthentication::registerCallbackSchemes();
    return true;
}();

QDialog *openWindow()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *dialog = qobject_cast<QDialog *>(widget); dialog && dialog->isVisible())
            return dialog;
    }
    return nullptr;
}

class WebEngineAuthenticationTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(kSharedContexts); }
    void TearDown() override
    {
        while (QDialog *left = openWindow())
            left->close();
    }
};

TEST_F(WebEngineAuthenticationTest, ARedirectToTheSchemeCompletesWithTheCallbackAddress)
{
    testing::LoopbackHttpServer server;
    server.on(
        "GET", "/authorize",
        {ServerResponse::empty(302).withHeader("Location", "velmorakinto://callback?code=abc")});
    WebEngineAuthentication windows;
    const QUrl callback = testing::awaitTask(
        windows.authenticate(server.baseUrl().resolved(QUrl(QStringLiteral("/authorize"))),
                             QStringLiteral("velmorakinto")),
        60000);
    EXPECT_EQ(callback.toString(), QStringLiteral("velmorakinto://callback?code=abc"));
    EXPECT_EQ(server.requestsTo("/authorize").size(), 1);
    EXPECT_TRUE(testing::waitUntil([] { return openWindow() == nullptr; }, 5000));
}

TEST_F(WebEngineAuthenticationTest, ClosingTheWindowIsCanceled)
{
    testing::LoopbackHttpServer server;
    server.on("GET", "/authorize",
              {ServerResponse::html(200, "<html><body>Sign in</body></html>")});
    WebEngineAuthentication windows;
    QCoro::Task<QUrl> signIn =
        windows.authenticate(server.baseUrl().resolved(QUrl(QStringLiteral("/authorize"))),
                             QStringLiteral("velmorakinto"));
    ASSERT_TRUE(testing::waitUntil([] { return openWindow() != nullptr; }, 10000));
    openWindow()->close();
    try {
        testing::awaitTask(std::move(signIn), 10000);
        ADD_FAILURE() << "no PlatformCallException";
    } catch (const PlatformCallException &error) {
        EXPECT_EQ(error.code(), QStringLiteral("CANCELED"));
    }
}

} // namespace
} // namespace velmo
