#pragma once

// The sign-in holder over the loopback server, a fake clock, a preferences file in a temporary
// folder, an in-memory credential store, and recording stand-ins for the push channel, the
// object-storage credentials, analytics and the address launcher.

#include "core/api_client/api_client.h"
#include "core/async/await_commit.h"
#include "core/time/server_clock.h"
#include "features/auth/auth_cubit.h"
#include "shared/storage/credential_store.h"
#include "support/await_task.h"
#include "support/fake_clock.h"
#include "support/log_capture.h"
#include "support/loopback_http_server.h"
#include "support/recording_credential_store.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QNetworkProxy>
#include <QTemporaryDir>

#include <memory>
#include <stdexcept>

namespace velmo {

inline void PrintTo(const AuthState &state, std::ostream *out)
{
    *out << state.toString().toStdString();
}

} // namespace velmo

namespace velmo::testing {

class RecordingNativePush final : public NativePush
{
public:
    QCoro::Task<void> deactivate() override
    {
        ++deactivations;
        co_return;
    }
    int deactivations = 0;
};

class RecordingStsTokens final : public ObjectStorageCredentials
{
public:
    QCoro::Task<StsCredentials> ensureValid() override
    {
        ++fetches;
        if (failing)
            throw std::runtime_error("sts refused");
        co_return credentials;
    }
    void reset() override { ++resets; }

    StsCredentials credentials{QStringLiteral("ak"),
                               QStringLiteral("secret"),
                               QStringLiteral("token"),
                               QStringLiteral("bucket"),
                               QStringLiteral("oss-cn"),
                               QStringLiteral("users/u1"),
                               std::nullopt};
    bool failing = false;
    int fetches = 0;
    int resets = 0;
};

// The system launcher as the tests drive it: records every address, answers canLaunch with
// `launchable` and opens (answers true) while `opens`.
class TestLauncher final : public AddressLauncher
{
public:
    QCoro::Task<bool> canLaunch(QUrl url) override
    {
        asked.append(url);
        co_return launchable;
    }
    QCoro::Task<void> launchInAppBrowserView(QUrl url) override
    {
        inApp.append(url);
        co_return;
    }
    QCoro::Task<bool> launchExternal(QUrl url) override
    {
        external.append(url);
        co_return opens;
    }

    bool launchable = true;
    bool opens = true;
    QList<QUrl> asked;
    QList<QUrl> inApp;
    QList<QUrl> external;
};

inline Session sampleSession(const QString &userId, const QString &id = QStringLiteral("s1"))
{
    const DateTime created = DateTime::parse(QStringLiteral("2026-01-01T08:00:00Z"));
    const DateTime expires = DateTime::parse(QStringLiteral("2026-03-01T08:00:00Z"));
    return Session{id, created, created, expires, userId, QStringLiteral("tok-") + id};
}

// A plain client that speaks to the loopback server without any proxy.
inline std::unique_ptr<QNetworkAccessManager> directHttpClient()
{
    auto client = std::make_unique<QNetworkAccessManager>();
    client->setProxy(QNetworkProxy::NoProxy);
    return client;
}

class AuthFixture : public ::testing::Test
{
public:
    AuthFixture()
    {
        ApiClientSettings settings;
        settings.baseUrl = server.baseUrl();
        settings.clock = &clock;
        settings.serverClock = &serverClockInstance;
        settings.networkStatus = &networkStatus;
        settings.retryDelays.clear();
        client = std::make_unique<ApiClient>(std::move(settings));
        repository = std::make_unique<AuthRepository>(*client, deviceInfo);
        awaitTask(sessions.prepare());
    }

    ~AuthFixture() override { cubit.reset(); }

    AuthEnvironment environment()
    {
        AuthEnvironment environment;
        environment.auth = repository.get();
        environment.preferences = preferences.get();
        environment.sessions = &sessions;
        environment.nativePush = &push;
        environment.stsTokens = &sts;
        environment.launcher = &launcher;
        environment.clock = &clock;
        environment.analytics.identify = [this](QString userId, json::Object properties) {
            return record(QStringLiteral("identify ") + userId + QStringLiteral(" ") +
                          QString::fromUtf8(json::toText(json::Value(properties))));
        };
        environment.analytics.capture = [this](QString event) {
            return record(QStringLiteral("capture ") + event);
        };
        environment.analytics.reset = [this] { return record(QStringLiteral("reset")); };
        environment.google.clientId = QStringLiteral("desktop-client");
        environment.google.clientSecret = QStringLiteral("desktop-secret");
        environment.google.authorizationEndpoint =
            QUrl(QStringLiteral("https://accounts.example/o/oauth2/v2/auth"));
        environment.google.tokenEndpoint =
            server.baseUrl().resolved(QUrl(QStringLiteral("/token")));
        environment.googleHttpClients = &directHttpClient;
        environment.startUserId = UserStorage(*preferences).getUserId();
        return environment;
    }

    AuthCubit &create()
    {
        cubit = std::make_unique<AuthCubit>(environment());
        cubit->addIdentityListener(
            [this](const std::optional<QString> &userId) { identities.append(userId); });
        return *cubit;
    }

    QCoro::Task<void> record(QString line)
    {
        if (failAnalytics)
            throw std::runtime_error("analytics down");
        analytics.append(line);
        co_return;
    }

    // Every state the holder publishes from now on.
    void followStates()
    {
        QObject::connect(cubit.get(), &CubitBase::stateChanged, cubit.get(),
                         [this] { states.append(cubit->state()); });
    }

    void storePreference(const char *key, const QString &value)
    {
        awaitTask(awaitCommit(preferences->setString(QString::fromLatin1(key), value)));
    }

    FakeClock clock;
    ServerClock serverClockInstance{clock};
    NetworkStatus networkStatus;
    LoopbackHttpServer server;
    QTemporaryDir dir;
    std::unique_ptr<PreferencesStore> preferences =
        PreferencesStore::open(QDir(dir.path()).filePath(QStringLiteral("prefs.json")));
    RecordingCredentialStore credentials;
    SecretStore secrets{credentials};
    SessionStorage sessions{*preferences, secrets, clock};
    DeviceInfoService deviceInfo;
    std::unique_ptr<ApiClient> client;
    std::unique_ptr<AuthRepository> repository;
    RecordingNativePush push;
    RecordingStsTokens sts;
    TestLauncher launcher;
    QStringList analytics;
    bool failAnalytics = false;
    QList<std::optional<QString>> identities;
    QList<AuthState> states;
    std::unique_ptr<AuthCubit> cubit;
};

} // namespace velmo::testing
