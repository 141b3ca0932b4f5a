// The route guards over the real stores: the session in the preferences and the credential store,
// the on-boarding record in the persisted-state store, and stores that are not there.

#include "features/router/stored_route_guard_inputs.h"

#include "core/async/await_commit.h"
#include "core/router/app_routes.h"
#include "core/router/router.h"
#include "shared/storage/session_storage.h"

#include "support/await_task.h"
#include "support/fake_clock.h"
#include "support/log_capture.h"
#include "support/recording_credential_store.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <stdexcept>

using namespace velmo;
using velmo::testing::awaitTask;

namespace {

class StoredGuards : public ::testing::Test
{
protected:
    StoredGuards()
        : m_preferences(PreferencesStore::open(
              QDir(m_dir.path()).filePath(QStringLiteral("preferences.json"))))
        , m_secrets(m_credentials)
        , m_persistedState(PersistedStateStore::open(QString()))
        , m_guards(storedRouteGuardInputs(
              {[this]() -> PreferencesStore & {
                   if (!m_preferencesOpen)
                       throw std::runtime_error("preferences are not open");
                   return *m_preferences;
               },
               [this]() -> PersistedStateStore & {
                   if (!m_persistedStateOpen)
                       throw std::logic_error("the persisted-state store is not open");
                   return *m_persistedState;
               },
               &m_secrets, &m_clock}))
        , m_router(appRouteTable(), RouterOptions{m_guards.redirect(), {}, {}, nullptr, {}})
    {}

    void storeOnboarding(const char *json)
    {
        awaitTask(velmo::awaitCommit(
            m_persistedState->write(QStringLiteral("OnBoardingCubit"), QByteArray(json))));
    }

    // A session whose expiry lies `seconds` after the clock's now.
    void signIn(qint64 seconds)
    {
        SessionStorage sessions(*m_preferences, m_secrets, m_clock);
        const DateTime now = DateTime::fromQDateTime(m_clock.now());
        const DateTime expiry = DateTime::fromMicrosecondsSinceEpoch(
            now.microsecondsSinceEpoch() + seconds * 1000000, true);
        awaitTask(sessions.saveSession(Session{QStringLiteral("s-1"), now, now, expiry,
                                               QStringLiteral("u-1"), QStringLiteral("token")}));
    }

    QString shown(const char *location)
    {
        awaitTask(m_router.go(QString::fromLatin1(location)));
        return m_router.currentLocation();
    }

    QTemporaryDir m_dir;
    velmo::testing::FakeClock m_clock;
    velmo::testing::RecordingCredentialStore m_credentials;
    std::unique_ptr<PreferencesStore> m_preferences;
    SecretStore m_secrets;
    std::unique_ptr<PersistedStateStore> m_persistedState;
    bool m_preferencesOpen = true;
    bool m_persistedStateOpen = true;
    RouteGuards m_guards;
    Router m_router;
};

TEST_F(StoredGuards, OnboardingThenAValidSessionOpenTheApp)
{
    EXPECT_EQ(shown("/app"), QStringLiteral("/onboarding"));
    storeOnboarding(
        R"({"nativeLanguage":"zh","learningLanguage":["en"],"dailyGoalMinutes":10,"learningLevel":1,"completed":true})");
    EXPECT_EQ(shown("/app"), QStringLiteral("/auth"));
    // A session that expires at this very instant is no session.
    signIn(0);
    EXPECT_EQ(shown("/content/3"), QStringLiteral("/auth"));
    signIn(60);
    EXPECT_EQ(shown("/content/3"), QStringLiteral("/content/3"));
    EXPECT_EQ(shown("/auth"), QStringLiteral("/auth"));
    m_clock.advance(std::chrono::seconds(61));
    EXPECT_EQ(shown("/settings-about"), QStringLiteral("/auth"));
}

TEST_F(StoredGuards, AnUnreadableOnboardingRecordIsNotCompleted)
{
    signIn(60);
    for (const char *record :
         {R"({"completed":false})", R"({"completed":"true"})",
          R"({"completed":true,"learningLanguage":"en"})",
          R"({"completed":true,"dailyGoalMinutes":"5"})", R"([true])", "not json"}) {
        storeOnboarding(record);
        EXPECT_FALSE(storedOnboardingCompleted(*m_persistedState)) << record;
        EXPECT_EQ(shown("/app"), QStringLiteral("/onboarding")) << record;
    }
    storeOnboarding(R"({"completed":true,"nativeLanguage":null,"dailyGoalMinutes":7.5})");
    EXPECT_EQ(shown("/app"), QStringLiteral("/app"));
}

TEST_F(StoredGuards, StoresThatAreNotThere)
{
    storeOnboarding(R"({"completed":true})");
    signIn(60);
    velmo::testing::LogCapture log;
    m_persistedStateOpen = false;
    EXPECT_EQ(shown("/word-book"), QStringLiteral("/onboarding"));
    EXPECT_TRUE(log.linesOf(QStringLiteral("RouteGuards")).isEmpty());
    m_preferencesOpen = false;
    EXPECT_EQ(shown("/word-book"), QStringLiteral("/auth"));
    EXPECT_EQ(log.linesOf(QStringLiteral("RouteGuards")),
              QStringList{QStringLiteral("路由守卫错误: preferences are not open")});
}

} // namespace
