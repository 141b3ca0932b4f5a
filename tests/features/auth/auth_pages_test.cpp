// The sign-in screens: the landing page's layout, agreement, links and sign-in buttons, and the
// SMS form against the loopback server, on the fake clock.

#include "auth_test_support.h"

#include "core/widgets/button.h"
#include "core/widgets/toast/toast_host.h"
#include "features/auth/view/agreement_row.h"
#include "features/auth/view/auth_page.h"
#include "features/auth/view/auth_signin_page.h"
#include "features/auth/view/sign_in_buttons.h"

#include "core/widgets/responsive.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

using namespace std::chrono_literals;

namespace velmo::testing {
namespace {

class AuthPagesTest : public AuthFixture
{
public:
    AuthPagesTest()
    {
        window.resize(1280, 720);
        host = ToastHost::install(window, clock);
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    ~AuthPagesTest() override
    {
        // Toasts still shown end on the clock, so their runs finish before the window goes.
        clock.advance(60s);
        QCoreApplication::processEvents();
    }

    void show(QWidget *page)
    {
        window.layout()->addWidget(page);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    AuthPage *landingPage()
    {
        AuthPageServices services;
        services.auth = &create();
        services.refreshUser = [this] { ++userRefreshes; };
        services.goNamed = [this](const QString &name) { routes.append(name); };
        services.openAddress = [this](const QString &address) { opened.append(address); };
        services.userAgreementAddress = QStringLiteral("https://example.test/agreement");
        services.userPrivacyAddress = QStringLiteral("https://example.test/privacy");
        auto *page = new AuthPage(std::move(services));
        show(page);
        return page;
    }

    AuthSmsWidget *smsForm(bool createHolder = true)
    {
        AuthSmsServices services;
        services.auth = createHolder ? &create() : cubit.get();
        services.clock = &clock;
        auto *page = new AuthSigninPage(std::move(services), {});
        show(page);
        return page->form();
    }

    std::optional<QString> overlayText() const
    {
        if (auto *toast = qobject_cast<OverlayToast *>(host->loaderOverlay().content()))
            return toast->message();
        return std::nullopt;
    }
    bool overlayLoading() const
    {
        return qobject_cast<LoadingToast *>(host->loaderOverlay().content()) != nullptr &&
               host->loaderOverlay().isVisible();
    }
    QStringList errorToasts() const
    {
        QStringList titles;
        for (NotificationToast *toast : host->notifications())
            titles.append(toast->title());
        return titles;
    }

    static void press(Button *button) { QTest::mouseClick(button, Qt::LeftButton); }

    QWidget window;
    ToastHost *host = nullptr;
    int userRefreshes = 0;
    QStringList routes;
    QStringList opened;
};

TEST_F(AuthPagesTest, TheDesktopShowsTheWideLayoutWithQuarterWidthButtonsInLandscape)
{
    AuthPage *page = landingPage();
    TabletAuthView *view = page->tabletView();
    ASSERT_EQ(page->currentView(), view);
    EXPECT_EQ(page->responsiveLayout()->currentPart(), view);
    EXPECT_TRUE(view->isLandscape());
    ASSERT_NE(view->googleButton(), nullptr);
    EXPECT_TRUE(view->googleButton()->isVisible());
    EXPECT_TRUE(view->wechatButton()->isVisible());
    EXPECT_TRUE(view->mobileLoginButton()->isVisible());
    EXPECT_EQ(view->googleButton()->width(), 320);
    EXPECT_EQ(view->wechatButton()->width(), 320);
    EXPECT_EQ(view->mobileLoginButton()->width(), 320);
    // The action part takes twice the room of the brand part, side by side.
    EXPECT_NEAR(view->actionPart()->width(), 2 * view->brandPart()->width(), 2);
    EXPECT_EQ(view->actionPart()->y(), view->brandPart()->y());
    // The narrow layout has no Google button.
    EXPECT_EQ(page->mobileView()->googleButton(), nullptr);
    EXPECT_FALSE(page->grab().isNull());

    // Portrait: stacked, the buttons as wide as the action part allows.
    window.resize(600, 900);
    QCoreApplication::processEvents();
    view->applyOrientation();
    EXPECT_FALSE(view->isLandscape());
    EXPECT_GT(view->actionPart()->y(), view->brandPart()->y());
    EXPECT_GT(view->googleButton()->width(), 320);
}

TEST_F(AuthPagesTest, WithoutTheTickNothingStartsAndEachButtonTellsTheUserToAgree)
{
    AuthPage *page = landingPage();
    AuthViewPart *view = page->currentView();

    press(view->googleButton()->button());
    EXPECT_EQ(overlayText(), QStringLiteral("Please read and agree to"));
    press(view->wechatButton()->button());
    EXPECT_EQ(overlayText(), QStringLiteral("Please read and agree to"));
    EXPECT_FALSE(cubit->state().googleSignInLoading);
    EXPECT_FALSE(cubit->state().wechatSignInLoading);
    EXPECT_TRUE(server.requests().isEmpty());

    press(view->mobileLoginButton());
    EXPECT_EQ(overlayText(),
              QStringLiteral("Please read and agree to the User Agreement and Privacy Policy"));
    EXPECT_TRUE(routes.isEmpty());

    // Ticked, the mobile login goes on to the SMS page, whose own tick starts unticked.
    view->agreementRow()->tick()->click();
    EXPECT_TRUE(view->agreed());
    press(view->mobileLoginButton());
    EXPECT_EQ(routes, QStringList{QStringLiteral("auth/signin")});
    AuthSmsWidget *form = smsForm(false);
    EXPECT_FALSE(form->agreementRow()->isAgreed());
}

TEST_F(AuthPagesTest, TheAgreementLinksOpenTheirAddresses)
{
    AuthPage *page = landingPage();
    QLabel *caption = page->currentView()->agreementRow()->caption();
    EXPECT_TRUE(caption->text().contains(QStringLiteral("「User Agreement」")));
    EXPECT_TRUE(caption->text().contains(QStringLiteral("「Privacy Policy」")));
    Q_EMIT caption->linkActivated(AgreementRow::userAgreementLink());
    Q_EMIT caption->linkActivated(AgreementRow::privacyPolicyLink());
    EXPECT_EQ(opened, (QStringList{QStringLiteral("https://example.test/agreement"),
                                   QStringLiteral("https://example.test/privacy")}));
}

TEST_F(AuthPagesTest, EachSignInButtonShowsItsOwnOutcome)
{
    struct Case
    {
        const char *name;
        bool google;
        std::optional<QString> message;
        std::optional<QString> shown;
    };
    const QList<Case> cases{
        {"google cancelled", true, std::nullopt, std::nullopt},
        {"google unreachable", true, QStringLiteral("GOOGLE_SIGNIN_NETWORK_UNREACHABLE"),
         QStringLiteral("Couldn't reach Google. Check your network or proxy settings and try "
                        "again.")},
        {"google other", true, QStringLiteral("Unknown error: boom"),
         QStringLiteral("Unknown error: boom")},
        {"wechat cancelled", false, QStringLiteral("WECHAT_SIGNIN_CANCELLED"), std::nullopt},
        {"wechat failed", false, QStringLiteral("WECHAT_SIGNIN_FAILED"),
         QStringLiteral("WeChat sign in failed")},
        {"wechat other", false, QStringLiteral("socket closed"), QStringLiteral("socket closed")},
    };
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    for (const Case &entry : cases) {
        SCOPED_TRACE(entry.name);
        host->loaderOverlay().hideContent();
        SigninButtonBase *button = nullptr;
        if (entry.google)
            button = new GoogleSigninButton(true, true, {}, &window);
        else
            button = new WechatSigninButton(true, true, {}, &window);
        AuthState state;
        button->setAuthState(state);
        // The other button's fields leave it alone.
        AuthState other = state;
        other.googleSignInLoading = !entry.google;
        other.wechatSignInLoading = entry.google;
        button->setAuthState(other);
        EXPECT_FALSE(host->loaderOverlay().isVisible());

        AuthState loading = state;
        (entry.google ? loading.googleSignInLoading : loading.wechatSignInLoading) = true;
        button->setAuthState(loading);
        EXPECT_TRUE(overlayLoading());

        AuthState done = state;
        (entry.google ? done.googleSignInErrorMessage : done.wechatSignInErrorMessage) =
            entry.message;
        button->setAuthState(done);
        EXPECT_EQ(overlayText(), entry.shown);
        if (!entry.shown) {
            EXPECT_FALSE(host->loaderOverlay().isVisible());
        }
        delete button;
    }
}

TEST_F(AuthPagesTest, TheButtonsFollowTheThemeAndTheirFlags)
{
    GoogleSigninButton light(true, false, {});
    EXPECT_EQ(light.button()->grab().toImage().pixelColor(4, 24).isValid(), true);
    EXPECT_TRUE(light.label()->isFaded());
    EXPECT_EQ(light.label()->logoAssetPath(), QStringLiteral("assets/images/icon/google.svg"));
    WechatSigninButton wechat(true, true, {});
    EXPECT_FALSE(wechat.label()->isFaded());
    EXPECT_EQ(wechat.label()->logoAssetPath(), QStringLiteral("assets/images/icon/wechat.svg"));
    const QImage image = wechat.button()->grab().toImage();
    EXPECT_EQ(image.pixelColor(image.width() / 2, 4).name(), QStringLiteral("#07c160"));
}

TEST_F(AuthPagesTest, AGoodCodeTakesTheLandingPageOnToTheApp)
{
    server.on("POST", "/auth/sign_in/sms_send_verify_code", {ServerResponse::envelope(true)});
    server.on("POST", "/auth/sign_in/sms_verify_code",
              {ServerResponse::envelope(sampleSession(QStringLiteral("u7")).toJson())});
    landingPage();
    AuthSmsWidget *form = smsForm(false);
    QTest::keyClicks(form->phoneField(), QStringLiteral("13800000000"));
    QTest::keyClicks(form->codeField(), QStringLiteral("1234"));
    form->agreementRow()->tick()->click();
    press(form->loginButton());
    ASSERT_TRUE(waitUntil([&] { return !routes.isEmpty(); }));
    EXPECT_EQ(routes, QStringList{QStringLiteral("app")});
    EXPECT_EQ(userRefreshes, 1);
    EXPECT_TRUE(cubit->state().authenticated);
}

using AuthSmsFormTest = AuthPagesTest;

TEST_F(AuthSmsFormTest, UntickedTheCodeIsSentButSigningInAsksForTheAgreement)
{
    server.on("POST", "/auth/sign_in/sms_send_verify_code", {ServerResponse::envelope(true)});
    AuthSmsWidget *form = smsForm();
    QTest::keyClicks(form->phoneField(), QStringLiteral("13800000000"));
    press(form->sendButton());
    ASSERT_TRUE(waitUntil([&] { return form->countdown() == 60; }));
    EXPECT_EQ(server.requests().size(), 1);

    QTest::keyClicks(form->codeField(), QStringLiteral("1234"));
    press(form->loginButton());
    EXPECT_EQ(errorToasts(),
              QStringList{QStringLiteral(
                  "Please read and agree to the User Agreement and Privacy Policy")});
    EXPECT_EQ(server.requests().size(), 1);
}

TEST_F(AuthSmsFormTest, EmptyFieldsAndTheCodeLength)
{
    AuthSmsWidget *form = smsForm();
    press(form->sendButton());
    EXPECT_EQ(errorToasts(), QStringList{QStringLiteral("Please enter phone")});
    EXPECT_TRUE(server.requests().isEmpty());

    QTest::keyClicks(form->codeField(), QStringLiteral("12345"));
    EXPECT_EQ(form->codeField()->text(), QStringLiteral("1234"));

    form->agreementRow()->tick()->click();
    press(form->loginButton());
    EXPECT_EQ(errorToasts().last(), QStringLiteral("Please enter phone and verify code"));
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(AuthSmsFormTest, TheSendButtonCountsDownOnceASecond)
{
    server.on("POST", "/auth/sign_in/sms_send_verify_code", {ServerResponse::envelope(true)});
    AuthSmsWidget *form = smsForm();
    QTest::keyClicks(form->phoneField(), QStringLiteral("13800000000"));
    press(form->sendButton());
    ASSERT_TRUE(waitUntil([&] { return form->countdown() == 60; }));
    EXPECT_EQ(form->sendButton()->text(), QStringLiteral("60 seconds later retry"));
    EXPECT_FALSE(form->sendButton()->isPressable());
    clock.advance(1s);
    EXPECT_EQ(form->sendButton()->text(), QStringLiteral("59 seconds later retry"));
    clock.advance(58s);
    EXPECT_EQ(form->countdown(), 1);
    EXPECT_FALSE(form->sendButton()->isPressable());
    clock.advance(1s);
    EXPECT_EQ(form->countdown(), 0);
    EXPECT_TRUE(form->sendButton()->isPressable());
    EXPECT_EQ(form->sendButton()->text(), QStringLiteral("Send Verify Code"));
    EXPECT_EQ(clock.pendingTimers(), 0);

    // Leaving the page drops a running countdown.
    press(form->sendButton());
    ASSERT_TRUE(waitUntil([&] { return form->countdown() == 60; }));
    EXPECT_GT(clock.pendingTimers(), 0);
    delete form->parentWidget()->parentWidget();
    EXPECT_EQ(clock.pendingTimers(), 0);
    clock.advance(2s);
}

TEST_F(AuthSmsFormTest, RefusalsAreShownAndLeaveTheFormUsable)
{
    struct Case
    {
        const char *name;
        QString serverMessage;
        QString shown;
    };
    const QList<Case> cases{
        {"mainland only", QStringLiteral("400:SMS_MOBILE_NUMBER_ILLEGAL"),
         QStringLiteral("Only Chinese mainland phone numbers are supported")},
        {"other code", QStringLiteral("400:SMS_LIMIT"), QStringLiteral("Send failed")},
    };
    AuthSmsWidget *form = smsForm();
    QTest::keyClicks(form->phoneField(), QStringLiteral("+1 555"));
    for (const Case &entry : cases) {
        SCOPED_TRACE(entry.name);
        server.on("POST", "/auth/sign_in/sms_send_verify_code",
                  {ServerResponse::json(
                      400, json::Object{{"message", json::toValue(entry.serverMessage)}})});
        const qsizetype before = host->notifications().size();
        press(form->sendButton());
        ASSERT_TRUE(waitUntil([&] { return host->notifications().size() > before; }));
        EXPECT_EQ(host->notifications().last()->title(), entry.shown);
        ASSERT_TRUE(waitUntil([&] { return !form->isSending(); }));
        EXPECT_EQ(form->countdown(), 0);
        EXPECT_TRUE(form->sendButton()->isPressable());
    }

    // A refused code, then a failure of the saving step.
    server.on("POST", "/auth/sign_in/sms_verify_code",
              {ServerResponse::json(400, json::Object{{"message", "bad code"}}),
               ServerResponse::envelope(sampleSession(QStringLiteral("u7")).toJson())});
    form->agreementRow()->tick()->click();
    QTest::keyClicks(form->codeField(), QStringLiteral("9999"));
    for (const char *shown : {"Verify code failed", "Login failed"}) {
        SCOPED_TRACE(shown);
        credentials.failing = QLatin1String(shown) == QLatin1String("Login failed");
        const qsizetype before = host->notifications().size();
        press(form->loginButton());
        ASSERT_TRUE(waitUntil([&] { return host->notifications().size() > before; }));
        EXPECT_EQ(host->notifications().last()->title(), QString::fromUtf8(shown));
        ASSERT_TRUE(waitUntil([&] { return !form->isVerifying(); }));
        EXPECT_EQ(form->codeField()->text(), QStringLiteral("9999"));
        EXPECT_TRUE(form->loginButton()->isPressable());
    }
}

} // namespace
} // namespace velmo::testing
