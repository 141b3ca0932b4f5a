// Google sign-in with the test as the browser: the consent page's address, the loopback
// callback, the token exchange on the loopback server, the server sign-in, and every way it ends.

#include "auth_test_support.h"

#include <QNetworkReply>
#include <QUrlQuery>

namespace velmo::testing {
namespace {

using namespace std::chrono_literals;

struct BrowserAnswer
{
    int status = 0;
    QByteArray body;
};

class GoogleSignInTest : public AuthFixture
{
public:
    // Opens an address of the loopback callback as a browser would.
    BrowserAnswer browse(const QString &pathAndQuery)
    {
        QNetworkAccessManager browser;
        browser.setProxy(QNetworkProxy::NoProxy);
        QNetworkReply *reply = browser.get(QNetworkRequest(QUrl(m_redirectUri + pathAndQuery)));
        EXPECT_TRUE(waitUntil([reply] { return reply->isFinished(); }));
        BrowserAnswer answer{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                             reply->readAll()};
        delete reply;
        return answer;
    }

    // Waits until the consent page was handed to the system and reads its redirect and state.
    void awaitConsentPage()
    {
        ASSERT_TRUE(waitUntil([this] { return launcher.external.size() > m_pagesSeen; }));
        const QUrlQuery query(launcher.external[m_pagesSeen++]);
        m_query = query;
        m_redirectUri = query.queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyDecoded);
        m_state = query.queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded);
    }

    QString callback(const QString &code) const
    {
        return QStringLiteral("/?state=") + m_state + QStringLiteral("&code=") + code;
    }

    QUrlQuery m_query;
    QString m_redirectUri;
    QString m_state;
    qsizetype m_pagesSeen = 0;
};

TEST_F(GoogleSignInTest, SignsInWithTheTokenOfTheExchange)
{
    server.on("POST", "/token",
              {ServerResponse::json(200, json::Object{{"id_token", "google-id"}})});
    server.on("POST", "/auth/sign_in/google",
              {ServerResponse::envelope(sampleSession(QStringLiteral("u9")).toJson())});
    AuthCubit &auth = create();

    auto task = auth.signInWithGoogle();
    awaitConsentPage();
    EXPECT_TRUE(auth.state().googleSignInLoading);

    const QUrl page = launcher.external.first();
    EXPECT_EQ(page.toString(QUrl::RemoveQuery),
              QStringLiteral("https://accounts.example/o/oauth2/v2/auth"));
    QStringList names;
    for (const auto &item : m_query.queryItems())
        names.append(item.first);
    EXPECT_EQ(names, (QStringList{QStringLiteral("client_id"), QStringLiteral("redirect_uri"),
                                  QStringLiteral("response_type"), QStringLiteral("scope"),
                                  QStringLiteral("code_challenge"),
                                  QStringLiteral("code_challenge_method"), QStringLiteral("state"),
                                  QStringLiteral("prompt")}));
    EXPECT_EQ(m_query.queryItemValue(QStringLiteral("client_id")),
              QStringLiteral("desktop-client"));
    EXPECT_TRUE(m_redirectUri.startsWith(QStringLiteral("http://127.0.0.1:")));
    EXPECT_FALSE(m_redirectUri.endsWith(u'/'));
    EXPECT_EQ(m_query.queryItemValue(QStringLiteral("scope"), QUrl::FullyDecoded),
              QStringLiteral("openid email profile"));
    EXPECT_EQ(m_query.queryItemValue(QStringLiteral("code_challenge_method")),
              QStringLiteral("S256"));
    EXPECT_EQ(m_query.queryItemValue(QStringLiteral("prompt")), QStringLiteral("select_account"));
    EXPECT_EQ(m_state.size(), 43);
    EXPECT_EQ(m_query.queryItemValue(QStringLiteral("code_challenge")).size(), 43);

    const BrowserAnswer answer = browse(callback(QStringLiteral("c%2F1")));
    EXPECT_EQ(answer.status, 200);
    EXPECT_TRUE(answer.body.contains("<h1>Google authorization received</h1>"));
    awaitTask(std::move(task));

    ASSERT_EQ(server.requestsTo("/token").size(), 1);
    const QUrlQuery form(QString::fromLatin1(server.requestsTo("/token").first().body));
    QStringList fields;
    for (const auto &item : form.queryItems())
        fields.append(item.first);
    EXPECT_EQ(fields, (QStringList{QStringLiteral("client_id"), QStringLiteral("client_secret"),
                                   QStringLiteral("code"), QStringLiteral("code_verifier"),
                                   QStringLiteral("grant_type"), QStringLiteral("redirect_uri")}));
    EXPECT_EQ(form.queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded),
              QStringLiteral("c/1"));
    EXPECT_EQ(form.queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyDecoded),
              m_redirectUri);
    EXPECT_EQ(form.queryItemValue(QStringLiteral("code_verifier")).size(), 86);
    EXPECT_EQ(GoogleDesktopAuthService::codeChallenge(
                  form.queryItemValue(QStringLiteral("code_verifier"))),
              m_query.queryItemValue(QStringLiteral("code_challenge")));
    ASSERT_EQ(server.requestsTo("/auth/sign_in/google").size(), 1);
    EXPECT_EQ(server.requestsTo("/auth/sign_in/google").first().body,
              QByteArray(R"({"token":"google-id"})"));
    EXPECT_TRUE(auth.state().authenticated);
    EXPECT_FALSE(auth.state().googleSignInLoading);
    EXPECT_EQ(auth.state().googleSignInErrorMessage, std::nullopt);
    EXPECT_EQ(auth.identityUserId(), QStringLiteral("u9"));
    // The listener is closed.
    EXPECT_EQ(browse(QStringLiteral("/")).status, 0);
}

TEST_F(GoogleSignInTest, EndingsOfTheBrowserStep)
{
    struct Case
    {
        const char *name;
        QList<ServerResponse> token;
        std::function<void(GoogleSignInTest &)> browser;
        std::optional<QString> message;
    };
    const auto ok = [](const char *token) {
        return ServerResponse::json(200, json::Object{{"id_token", token}});
    };
    const QList<Case> cases{
        {"user cancelled",
         {ok("t")},
         [](GoogleSignInTest &t) {
             const BrowserAnswer answer = t.browse(QStringLiteral("/?error=access_denied"));
             EXPECT_TRUE(answer.body.contains("<title>Google sign-in cancelled</title>"));
         },
         std::nullopt},
        {"wrong state",
         {ok("t")},
         [](GoogleSignInTest &t) {
             const BrowserAnswer answer = t.browse(QStringLiteral("/?state=forged&code=c"));
             EXPECT_TRUE(answer.body.contains("State validation failed."));
         },
         QStringLiteral("Google sign-in state mismatch")},
        {"icon request, then cancelled",
         {ok("t")},
         [](GoogleSignInTest &t) {
             const BrowserAnswer icon = t.browse(QStringLiteral("/favicon.ico"));
             EXPECT_EQ(icon.status, 404);
             EXPECT_TRUE(icon.body.isEmpty());
             t.browse(QStringLiteral("/?error=x"));
         },
         std::nullopt},
        {"no code",
         {ok("t")},
         [](GoogleSignInTest &t) { t.browse(QStringLiteral("/?state=") + t.m_state); },
         std::nullopt},
        {"refused code",
         {ServerResponse::json(
             400, json::Object{{"error", "invalid_grant"}, {"error_description", "Bad code"}})},
         [](GoogleSignInTest &t) { t.browse(t.callback(QStringLiteral("c"))); },
         QStringLiteral("Google token exchange failed (400): invalid_grant: Bad code")},
        {"refused with an empty body",
         {ServerResponse::empty(400)},
         [](GoogleSignInTest &t) { t.browse(t.callback(QStringLiteral("c"))); },
         QStringLiteral("Google token exchange failed (400): empty response")},
        {"description only",
         {ServerResponse::json(400, json::Object{{"error_description", "Bad"}})},
         [](GoogleSignInTest &t) { t.browse(t.callback(QStringLiteral("c"))); },
         QStringLiteral("Google token exchange failed (400): {\"error_description\":\"Bad\"}")},
        {"no id_token",
         {ServerResponse::json(200, json::Object{{"access_token", "a"}})},
         [](GoogleSignInTest &t) { t.browse(t.callback(QStringLiteral("c"))); },
         QStringLiteral("Google token response missing id_token")},
        {"exchange stalls for 15 s",
         {ServerResponse::held()},
         [](GoogleSignInTest &t) {
             t.browse(t.callback(QStringLiteral("c")));
             ASSERT_TRUE(waitUntil([&t] {
                 return t.server.heldCount() == 1 &&
                        t.clock.nextTimerDueIn() == GoogleDesktopAuthService::kExchangeLimit;
             }));
             t.clock.advance(GoogleDesktopAuthService::kExchangeLimit);
         },
         QStringLiteral("GOOGLE_SIGNIN_NETWORK_UNREACHABLE")},
        {"no answer within 300 s",
         {ok("t")},
         [](GoogleSignInTest &t) {
             ASSERT_EQ(t.clock.nextTimerDueIn(), GoogleDesktopAuthService::kCallbackWait);
             t.clock.advance(GoogleDesktopAuthService::kCallbackWait - 1ms);
             EXPECT_TRUE(t.cubit->state().googleSignInLoading);
             t.clock.advance(1ms);
         },
         std::nullopt},
    };
    AuthCubit &auth = create();
    for (const Case &entry : cases) {
        SCOPED_TRACE(entry.name);
        server.on("POST", "/token", entry.token);
        const qsizetype signIns = server.requestsTo("/auth/sign_in/google").size();
        auto task = auth.signInWithGoogle();
        awaitConsentPage();
        entry.browser(*this);
        awaitTask(std::move(task));
        EXPECT_EQ(auth.state().googleSignInErrorMessage, entry.message);
        EXPECT_FALSE(auth.state().googleSignInLoading);
        EXPECT_EQ(server.requestsTo("/auth/sign_in/google").size(), signIns);
        EXPECT_FALSE(auth.state().authenticated);
        server.releaseHeld();
    }
}

TEST_F(GoogleSignInTest, ALaterCallbackDuringTheExchangeChangesNothing)
{
    server.on("POST", "/token",
              {ServerResponse::held(ServerResponse::json(200, json::Object{{"id_token", "g"}}))});
    server.on("POST", "/auth/sign_in/google",
              {ServerResponse::envelope(sampleSession(QStringLiteral("u9")).toJson())});
    AuthCubit &auth = create();
    auto task = auth.signInWithGoogle();
    awaitConsentPage();

    browse(callback(QStringLiteral("first")));
    ASSERT_TRUE(waitUntil([this] { return server.heldCount() == 1; }));
    const BrowserAnswer second = browse(QStringLiteral("/?state=other"));
    EXPECT_EQ(second.status, 200);
    server.releaseHeld();
    awaitTask(std::move(task));

    EXPECT_TRUE(auth.state().authenticated);
    EXPECT_EQ(auth.state().googleSignInErrorMessage, std::nullopt);
    EXPECT_TRUE(server.requestsTo("/token").first().body.contains("code=first"));
}

TEST_F(GoogleSignInTest, MissingConfigurationOpensNothingAndASecondTapIsIgnored)
{
    AuthEnvironment env = environment();
    env.google.clientId.clear();
    cubit = std::make_unique<AuthCubit>(std::move(env));
    awaitTask(cubit->signInWithGoogle());
    EXPECT_EQ(cubit->state().googleSignInErrorMessage,
              QStringLiteral("GOOGLE_SIGNIN_DESKTOP_CLIENT_ID is not configured"));
    EXPECT_TRUE(launcher.asked.isEmpty());

    AuthCubit &auth = create();
    LogCapture log;
    auto first = auth.signInWithGoogle();
    awaitConsentPage();
    awaitTask(auth.signInWithGoogle());
    EXPECT_EQ(launcher.external.size(), 1);
    EXPECT_TRUE(log.linesOf(QStringLiteral("google_sign_in"))
                    .contains(QStringLiteral("Sign in already in progress")));
    browse(QStringLiteral("/?error=closed"));
    awaitTask(std::move(first));
    EXPECT_EQ(auth.state().googleSignInErrorMessage, std::nullopt);
}

TEST_F(GoogleSignInTest, AConsentPageThatCannotOpenFails)
{
    launcher.opens = false;
    AuthCubit &auth = create();
    awaitTask(auth.signInWithGoogle());
    EXPECT_EQ(auth.state().googleSignInErrorMessage,
              QStringLiteral("Failed to open Google sign-in page"));

    // An address that is no web address is never handed to the system.
    AuthEnvironment env = environment();
    env.google.authorizationEndpoint = QUrl(QStringLiteral("file:///etc/passwd"));
    launcher.opens = true;
    cubit = std::make_unique<AuthCubit>(std::move(env));
    awaitTask(cubit->signInWithGoogle());
    EXPECT_EQ(cubit->state().googleSignInErrorMessage,
              QStringLiteral("Failed to open Google sign-in page"));
    EXPECT_EQ(launcher.external.size(), 1);
}

TEST_F(GoogleSignInTest, BindingHandsTheTokenToTheAction)
{
    server.on("POST", "/token", {ServerResponse::json(200, json::Object{{"id_token", "g2"}})});
    AuthCubit &auth = create();
    QStringList tokens;
    auto task = auth.bindGoogle([&tokens](QString token) -> QCoro::Task<void> {
        tokens.append(token);
        throw std::runtime_error("ACCOUNT_ALREADY_EXISTS");
        co_return;
    });
    awaitConsentPage();
    EXPECT_TRUE(auth.state().googleSignInBindLoading);
    browse(callback(QStringLiteral("c")));
    awaitTask(std::move(task));

    EXPECT_EQ(tokens, QStringList{QStringLiteral("g2")});
    EXPECT_FALSE(auth.state().googleSignInBindLoading);
    EXPECT_EQ(auth.state().googleSignInBindErrorMessage,
              QStringLiteral("Unknown error: ACCOUNT_ALREADY_EXISTS"));
    EXPECT_FALSE(auth.state().authenticated);
    EXPECT_EQ(auth.identityVersion(), 0);
}

} // namespace
} // namespace velmo::testing
