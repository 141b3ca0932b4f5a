#pragma once

// The user holder over the loopback server, a fake clock, an in-memory persisted-state store, a
// preferences file in a temporary folder, a recording crash reporter, a fake connectivity monitor
// and recording object storage. The server keeps the user's settings: saves are applied and
// echoed back, unless a test normalises or refuses them.

#include "core/api_client/api_client.h"
#include "core/async/await_commit.h"
#include "core/time/server_clock.h"
#include "features/user/user_cubit.h"
#include "features/user/user_settings_patch.h"
#include "support/await_task.h"
#include "support/fake_clock.h"
#include "support/fake_connectivity_monitor.h"
#include "support/log_capture.h"
#include "support/loopback_http_server.h"
#include "support/recording_crash_reporter.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <memory>
#include <stdexcept>

namespace velmo {

inline void PrintTo(const UserState &state, std::ostream *out)
{
    *out << state.toString().toStdString();
}

} // namespace velmo

namespace velmo::testing {

class RecordingSts final : public ObjectStorageCredentials
{
public:
    QCoro::Task<StsCredentials> ensureValid() override
    {
        co_return StsCredentials{QStringLiteral("ak"), QStringLiteral("sk"),
                                 QStringLiteral("t"),  QStringLiteral("b"),
                                 QStringLiteral("r"),  QStringLiteral("users/u1"),
                                 std::nullopt};
    }
    void reset() override {}
};

struct Upload
{
    QString key;
    QString path;
};

class RecordingStorageClient final : public ObjectStorageClient
{
public:
    explicit RecordingStorageClient(QList<Upload> &uploads, bool failing)
        : m_uploads(uploads)
        , m_failing(failing)
    {}
    QCoro::Task<void> uploadFile(QString objectKey, QString filePath) override
    {
        if (m_failing)
            throw std::runtime_error("upload refused");
        m_uploads.append({objectKey, filePath});
        co_return;
    }

private:
    QList<Upload> &m_uploads;
    bool m_failing;
};

inline User sampleUser(const QString &id = QStringLiteral("u1"))
{
    User user;
    user.id = id;
    user.name = QStringLiteral("name-") + id;
    user.email = QStringLiteral("a@example.com");
    user.accounts = QList<Account>{};
    UserSetting setting;
    setting.nativeLanguage = QStringLiteral("zh");
    setting.learningLanguageList = {QStringLiteral("en")};
    user.userSetting = setting;
    return user;
}

class UserFixture : public ::testing::Test
{
public:
    UserFixture()
    {
        ApiClientSettings settings;
        settings.baseUrl = server.baseUrl();
        settings.clock = &clock;
        settings.serverClock = &serverClockInstance;
        settings.networkStatus = &networkStatus;
        settings.retryDelays.clear();
        client = std::make_unique<ApiClient>(std::move(settings));
        users = std::make_unique<UserRepository>(*client);
        auth = std::make_unique<AuthRepository>(*client, deviceInfo);
        serverSetting = *sampleUser().userSetting;
        server.on("GET", "/user/u1", [this](const RecordedRequest &) {
            User user = serverUser;
            user.userSetting = serverSetting;
            return ServerResponse::envelope(user.toJson());
        });
        server.on("POST", "/user/update-setting", [this](const RecordedRequest &request) {
            if (refuseSettings)
                return ServerResponse::json(500, json::Object{{"message", "down"}});
            const json::Object body = request.jsonBody().as_object();
            if (!normaliseSettings)
                serverSetting = applySettingsPatch(serverSetting, flattenSettingsPatch(body));
            return ServerResponse::envelope(serverSetting.toJson());
        });
    }

    ~UserFixture() override { cubit.reset(); }

    UserEnvironment environment()
    {
        UserEnvironment environment;
        environment.users = users.get();
        environment.auth = auth.get();
        environment.persisted = persisted.get();
        environment.preferences = preferences.get();
        environment.crashReporter = &crash;
        environment.connectivity = &connectivity;
        environment.processState = &processState;
        environment.stsTokens = &sts;
        environment.objectStorage = [this](const StsCredentials &) {
            return std::make_unique<RecordingStorageClient>(uploads, failUploads);
        };
        environment.clock = &clock;
        return environment;
    }

    // A holder over the fixture's stores; waits for its start-up load.
    UserCubit &create()
    {
        cubit.reset();
        cubit = std::make_unique<UserCubit>(environment());
        awaitTask(cubit->whenLoaded());
        return *cubit;
    }

    // Signs "u1" in as the sign-in would and loads the user.
    UserCubit &signedIn()
    {
        awaitTask(
            awaitCommit(preferences->setString(QStringLiteral("userId"), QStringLiteral("u1"))));
        return create();
    }

    void followStates()
    {
        QObject::connect(cubit.get(), &CubitBase::stateChanged, cubit.get(),
                         [this] { states.append(cubit->state()); });
    }

    const UserSetting &shownSetting() const { return *cubit->state().success()->setting; }

    QList<RecordedRequest> settingSaves() const
    {
        return server.requestsTo("/user/update-setting");
    }

    std::optional<QString> storedPending() const
    {
        return preferences->getString(UserCubit::pendingSettingsKey(QStringLiteral("u1")));
    }

    FakeClock clock;
    ServerClock serverClockInstance{clock};
    NetworkStatus networkStatus;
    LoopbackHttpServer server;
    QTemporaryDir dir;
    std::unique_ptr<PreferencesStore> preferences =
        PreferencesStore::open(QDir(dir.path()).filePath(QStringLiteral("prefs.json")));
    std::unique_ptr<PersistedStateStore> persisted = PersistedStateStore::open(QString());
    DeviceInfoService deviceInfo;
    std::unique_ptr<ApiClient> client;
    std::unique_ptr<UserRepository> users;
    std::unique_ptr<AuthRepository> auth;
    RecordingCrashReporter crash;
    FakeConnectivityMonitor connectivity;
    AppProcessState processState;
    RecordingSts sts;
    QList<Upload> uploads;
    bool failUploads = false;
    User serverUser = sampleUser();
    UserSetting serverSetting;
    bool refuseSettings = false;
    bool normaliseSettings = false;
    QList<UserState> states;
    std::unique_ptr<UserCubit> cubit;
};

} // namespace velmo::testing
