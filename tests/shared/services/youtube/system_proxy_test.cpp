#include "core/services/system_proxy.h"
#include "shared/services/youtube_proxy_http_client_factory.h"

#include "support/await_task.h"
#include "support/fake_clock.h"
#include "support/loopback_http_server.h"

#include <gtest/gtest.h>

#include <QByteArray>

namespace velmo {
namespace {

using testing::awaitTask;
using testing::LoopbackHttpServer;
using testing::RecordedRequest;
using testing::ServerResponse;

SystemProxy::SettingsReader registry(std::optional<int> enable, std::optional<QString> server)
{
    return [enable, server] {
        InternetSettingsRead read;
        read.supported = true;
        read.proxyEnable = enable;
        if (server)
            read.proxyServer = server->toStdWString();
        return read;
    };
}

SystemProxy::SettingsReader noRegistry()
{
    return [] { return InternetSettingsRead(); };
}

TEST(SystemProxyTest, ParsesProxyServerValues)
{
    struct Case
    {
        const char *value;
        const char *secure;
        const char *plain;
    };
    const Case cases[] = {
        {"10.1.2.3:8080", "PROXY 10.1.2.3:8080", "PROXY 10.1.2.3:8080"},
        {"http=10.0.0.1:3128;https=10.0.0.2:3129", "PROXY 10.0.0.2:3129", "PROXY 10.0.0.1:3128"},
        {"https=10.0.0.2:3129", "PROXY 10.0.0.2:3129", "PROXY 10.0.0.2:3129"},
        {"http=10.0.0.1:3128", "PROXY 10.0.0.1:3128", "PROXY 10.0.0.1:3128"},
        {"socks=10.0.0.9:1080", nullptr, nullptr},
        {"http=10.0.0.1:3128;http=10.0.0.3:3128", "PROXY 10.0.0.1:3128", "PROXY 10.0.0.1:3128"},
        {"http=10.0.0.1;http=10.0.0.3:3128", "PROXY 10.0.0.3:3128", "PROXY 10.0.0.3:3128"},
        {"=10.0.0.7:80; HTTP =10.0.0.1:3128", "PROXY 10.0.0.1:3128", "PROXY 10.0.0.1:3128"},
        {"  ", nullptr, nullptr},
        {"http://10.0.0.1:8080/", "PROXY 10.0.0.1:8080", "PROXY 10.0.0.1:8080"},
    };
    const auto expected = [](const char *text) {
        return text ? std::optional<QString>(QLatin1String(text)) : std::nullopt;
    };
    for (const Case &c : cases) {
        EXPECT_EQ(SystemProxy::parseWindowsProxyServer(QLatin1String(c.value), true),
                  expected(c.secure))
            << c.value;
        EXPECT_EQ(SystemProxy::parseWindowsProxyServer(QLatin1String(c.value), false),
                  expected(c.plain))
            << c.value;
    }
}

TEST(SystemProxyTest, NormalisesEndpointsAndReadsDirectives)
{
    const std::pair<const char *, std::optional<QString>> endpoints[] = {
        {"http://10.0.0.1:8080/", QStringLiteral("10.0.0.1:8080")},
        {" proxy.local:1 ", QStringLiteral("proxy.local:1")},
        {"10.0.0.1", std::nullopt},
        {"10.0.0.1:0", std::nullopt},
        {"10.0.0.1:65536", std::nullopt},
        {"10.0.0.1:", std::nullopt},
        {":8080", std::nullopt},
    };
    for (const auto &[address, expected] : endpoints)
        EXPECT_EQ(SystemProxy::normalizeEndpoint(QLatin1String(address)), expected) << address;

    const std::pair<const char *, std::optional<QString>> directives[] = {
        {"PROXY 10.0.0.1:3128; DIRECT", QStringLiteral("10.0.0.1:3128")},
        {"DIRECT; proxy 10.0.0.2:80", QStringLiteral("10.0.0.2:80")},
        {"DIRECT", std::nullopt},
        {"PROXY ", std::nullopt},
    };
    for (const auto &[directive, expected] : directives)
        EXPECT_EQ(SystemProxy::endpointFromDirective(QLatin1String(directive)), expected)
            << directive;
}

TEST(SystemProxyTest, RegistryDecidesBeforeTheEnvironment)
{
    const QUrl secure(QStringLiteral("https://www.youtube.com/watch?v=x"));
    const QUrl plain(QStringLiteral("http://www.youtube.com/"));
    EXPECT_EQ(SystemProxy::resolveDirective(true, registry(0, QStringLiteral("10.1.2.3:8080"))),
              std::nullopt);
    EXPECT_EQ(SystemProxy::resolveDirective(true, registry(std::nullopt, QStringLiteral("a:1"))),
              std::nullopt);
    EXPECT_EQ(SystemProxy::resolveDirective(true, registry(1, std::nullopt)), std::nullopt);
    const auto both = registry(1, QStringLiteral("http=10.0.0.1:3128;https=10.0.0.2:3129"));
    EXPECT_EQ(SystemProxy::resolveEndpointFor(secure, both), QStringLiteral("10.0.0.2:3129"));
    EXPECT_EQ(SystemProxy::resolveEndpointFor(plain, both), QStringLiteral("10.0.0.1:3128"));
    EXPECT_EQ(SystemProxy::resolveEndpointFor(QUrl(QStringLiteral("wss://x.test/")), both),
              QStringLiteral("10.0.0.2:3129"));

    const SystemProxy::SettingsReader failing = [] {
        InternetSettingsRead read;
        read.supported = true;
        read.error = "access denied";
        return read;
    };
    EXPECT_EQ(SystemProxy::resolveDirective(true, failing), std::nullopt);
    // Without registry settings the environment decides.
    EXPECT_EQ(SystemProxy::resolveDirectiveFor(secure, failing),
              SystemProxy::environmentDirectiveFor(secure));
    EXPECT_EQ(SystemProxy::resolveDirectiveFor(secure, registry(1, QStringLiteral("socks=a:1"))),
              SystemProxy::environmentDirectiveFor(secure));
}

TEST(SystemProxyTest, PlatformHostsNeedTheDotBoundary)
{
    const std::pair<const char *, bool> cases[] = {
        {"https://www.youtube.com/watch", true},
        {"https://a.b.c.googlevideo.com/x", true},
        {"https://youtu.be/abc", true},
        {"https://notyoutube.com/", false},
        {"https://youtube.com.evil.test/", false},
        {"not a url", false},
        {"https://i.ytimg.com/vi/x.jpg", true},
        {"file:///tmp/x", false},
    };
    for (const auto &[url, expected] : cases)
        EXPECT_EQ(YoutubeProxyHttpClientFactory::shouldUseProxyForUrl(QLatin1String(url)), expected)
            << url;
}

WebHttpClientSettings clockOnly(Clock &clock)
{
    WebHttpClientSettings settings;
    settings.clock = &clock;
    return settings;
}

YoutubeProxyConfig profile(int port, QString user = {}, QString password = {})
{
    YoutubeProxyConfig config;
    config.enabled = true;
    config.host = QStringLiteral("127.0.0.1");
    config.port = port;
    config.username = std::move(user);
    config.password = std::move(password);
    return config;
}

TEST(YoutubeProxyFactoryTest, ChoosesTheProxySource)
{
    const QUrl url(QStringLiteral("https://www.youtube.com/watch?v=x"));
    const YoutubeProxyHttpClientFactory withSystem([] { return YoutubeProxyConfig(); },
                                                   registry(1, QStringLiteral("10.1.2.3:8080")));
    EXPECT_EQ(withSystem.resolveProxySource(url), YoutubeProxySource::system);
    EXPECT_EQ(withSystem.resolveProxySource(url, profile(3128)), YoutubeProxySource::lab);
    // An enabled profile with port 0 gives way to the system settings.
    EXPECT_EQ(withSystem.resolveProxySource(url, profile(0)), YoutubeProxySource::system);
    EXPECT_EQ(withSystem.getMediaPlaybackProxyUrl(url.toString()),
              QStringLiteral("http://10.1.2.3:8080"));

    const YoutubeProxyHttpClientFactory withProfile(
        [] { return profile(3128, QStringLiteral("me"), QStringLiteral("p@ss")); },
        registry(1, QStringLiteral("10.1.2.3:8080")));
    EXPECT_EQ(withProfile.getMediaPlaybackProxyUrl(url.toString()),
              QStringLiteral("http://me:p%40ss@127.0.0.1:3128"));
}

TEST(YoutubeProxyFactoryTest, ProfileCarriesEveryRequestAndItsCredentials)
{
    LoopbackHttpServer proxy;
    proxy.setFallback([](const RecordedRequest &request) {
        if (!request.header("proxy-authorization"))
            return ServerResponse::text(407, "auth")
                .withHeader("Proxy-Authenticate", "Basic realm=\"\"");
        return ServerResponse::text(200, "through the proxy");
    });
    testing::FakeClock clock;
    const YoutubeProxyHttpClientFactory factory(
        [&] { return profile(proxy.port(), QStringLiteral("me"), QStringLiteral("secret")); },
        noRegistry());
    const std::unique_ptr<WebHttpClient> client =
        factory.create(std::nullopt, std::chrono::seconds(30), clockOnly(clock));
    // A host outside the video platform goes through the profile too.
    const WebResponse answer =
        awaitTask(client->send(WebRequest(QUrl(QStringLiteral("http://example.invalid/page")))));
    EXPECT_EQ(answer.text(), QStringLiteral("through the proxy"));
    ASSERT_FALSE(proxy.requests().isEmpty());
    const RecordedRequest &last = proxy.requests().last();
    EXPECT_EQ(last.target, QByteArray("http://example.invalid/page"));
    EXPECT_EQ(last.header("proxy-authorization"),
              QByteArray("Basic ") + QByteArray("me:secret").toBase64());
}

} // namespace
} // namespace velmo
