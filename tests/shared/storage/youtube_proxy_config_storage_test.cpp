#include "shared/storage/youtube_proxy_config_storage.h"

#include "core/async/lifetime_guard.h"
#include "core/logging/url_redaction.h"
#include "secured_preferences_fixture.h"
#include "storage_test_util.h"
#include "support/await_task.h"
#include "support/log_capture.h"
#include "support/recording_credential_store.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

using namespace velmo;
using velmo::testing::awaitTask;
using velmo::testing::readBytes;
using velmo::testing::RecordingCredentialStore;

namespace {

YoutubeProxyConfig config(const QString &host, int port, const QString &username = {},
                          const QString &password = {}, bool enabled = true)
{
    return {enabled, host, port, username, password};
}

YoutubeProxyProfile profile(const QString &id, int port = 8080, const QString &password = {})
{
    return {id, config(QStringLiteral("proxy.example"), port,
                       password.isEmpty() ? QString() : QStringLiteral("user"), password)};
}

} // namespace

TEST(YoutubeProxyConfig, ValidityAndDerivedValues)
{
    const std::pair<YoutubeProxyConfig, bool> validity[] = {
        {config(QStringLiteral("h"), 0), false},      {config(QStringLiteral("h"), 65536), false},
        {config(QStringLiteral("h"), 1), true},       {config(QStringLiteral("h"), 65535), true},
        {config(QStringLiteral("   "), 8080), false}, {config(QString(), 8080), false},
    };
    for (const auto &[candidate, valid] : validity)
        EXPECT_EQ(candidate.isValid(), valid) << candidate.toString().toStdString();

    const YoutubeProxyConfig off =
        config(QStringLiteral(" proxy.lan "), 3128, QStringLiteral(" jo hn "),
               QStringLiteral("p@ss word"), false);
    EXPECT_EQ(off.address(), QStringLiteral("proxy.lan:3128"));
    EXPECT_EQ(off.proxyDirective(), QStringLiteral("PROXY proxy.lan:3128"));
    EXPECT_EQ(off.mediaPlaybackProxyUrl(),
              QStringLiteral("http://jo%20hn:p%40ss%20word@proxy.lan:3128"));
    EXPECT_EQ(config(QStringLiteral("h"), 1, QStringLiteral("  "), QStringLiteral("secret"))
                  .mediaPlaybackProxyUrl(),
              QStringLiteral("http://h:1"));
    const YoutubeProxyConfig invalid =
        config(QStringLiteral("h"), 0, QStringLiteral("u"), QStringLiteral("p"));
    EXPECT_EQ(invalid.proxyDirective(), QStringLiteral("DIRECT"));
    EXPECT_TRUE(invalid.address().isEmpty());
    EXPECT_TRUE(invalid.mediaPlaybackProxyUrl().isEmpty());
    EXPECT_FALSE(off.toString().contains(QStringLiteral("p@ss")));

    EXPECT_EQ(YoutubeProxyConfig::fromParts(QStringLiteral(" h "), QStringLiteral(" 8080 "),
                                            QStringLiteral(" u "), QStringLiteral(" p ")),
              config(QStringLiteral("h"), 8080, QStringLiteral("u"), QStringLiteral(" p ")));
    for (const char *port : {"0", "65536", "80a", "", "8080.5"})
        EXPECT_EQ(YoutubeProxyConfig::fromParts(QStringLiteral("h"), QLatin1String(port), {}, {}),
                  std::nullopt)
            << port;
}

TEST(YoutubeProxyConfig, RedactsUserInfoOfLoggedAddresses)
{
    const std::pair<const char *, const char *> cases[] = {
        {"http://jo:p%40ss@proxy.lan:3128", "http://<redacted>@proxy.lan:3128"},
        {"http://jo:p@ss@proxy.lan:3128/path?q=a@b", "http://<redacted>@proxy.lan:3128/path?q=a@b"},
        {"http://proxy.lan:3128/a@b", "http://proxy.lan:3128/a@b"},
        {"user:pw@host:1", "<redacted>@host:1"},
        {"", ""},
    };
    for (const auto &[url, redacted] : cases)
        EXPECT_EQ(redactUrlUserInfo(QLatin1String(url)), QLatin1String(redacted)) << url;
}

TEST(YoutubeProxySettings, NormalisingSelectingAndEditing)
{
    YoutubeProxySettings settings{true,
                                  QStringLiteral("missing"),
                                  {profile(QStringLiteral("bad"), 0), profile(QStringLiteral("a")),
                                   profile(QStringLiteral("b"))}};
    const YoutubeProxySettings normalized = settings.normalized();
    EXPECT_EQ(normalized.profiles.size(), 2);
    EXPECT_EQ(normalized.selectedProfileId, QStringLiteral("a"));
    EXPECT_EQ((YoutubeProxySettings{true, QStringLiteral("x"), {profile(QStringLiteral("x"), 0)}})
                  .normalized(),
              YoutubeProxySettings());

    // Only the master switch decides.
    YoutubeProxySettings switchedOff = normalized;
    switchedOff.enabled = false;
    EXPECT_FALSE(switchedOff.activeConfig().enabled);
    EXPECT_EQ(YoutubeProxySettings().activeConfig(), YoutubeProxyConfig());

    const YoutubeProxySettings selectedB = normalized.copyWith(std::nullopt, QStringLiteral("b"));
    const YoutubeProxySettings withoutB = selectedB.deleteProfile(QStringLiteral("b"));
    EXPECT_EQ(withoutB.selectedProfileId, QStringLiteral("a"));
    EXPECT_TRUE(withoutB.enabled);
    EXPECT_EQ(withoutB.deleteProfile(QStringLiteral("a")), YoutubeProxySettings());

    YoutubeProxyProfile replacement = profile(QStringLiteral("a"), 9090);
    const YoutubeProxySettings upserted =
        switchedOff.copyWith(std::nullopt, QStringLiteral("b")).upsertProfile(replacement);
    EXPECT_EQ(upserted.profiles.first(), replacement);
    EXPECT_EQ(upserted.profiles.size(), 2);
    EXPECT_EQ(upserted.selectedProfileId, QStringLiteral("a"));
    EXPECT_TRUE(upserted.enabled);
}

class YoutubeProxyConfigStorageTest
    : public velmo::testing::SecuredPreferencesTest<YoutubeProxyConfigStorage>
{
protected:
    std::unique_ptr<YoutubeProxyConfigStorage> open(PreferencesStore &preferences,
                                                    SecretStore &secrets) override
    {
        return std::make_unique<YoutubeProxyConfigStorage>(preferences, secrets);
    }
};

TEST_F(YoutubeProxyConfigStorageTest, ProfilesRoundTripWithPasswordsOnlyInTheCredentialStore)
{
    const QString password = QStringLiteral("hunter2-proxy-secret");
    YoutubeProxySettings settings =
        YoutubeProxySettings().upsertProfile(profile(QStringLiteral("home"), 3128, password));
    settings = settings.upsertProfile(profile(QStringLiteral("work"), 8080));
    settings = settings.copyWith(std::nullopt, QStringLiteral("home"));
    velmo::testing::LogCapture log;
    awaitTask(m_storage->saveSettings(settings));
    ASSERT_TRUE(m_preferences->flush());

    restart();
    EXPECT_EQ(m_storage->getSettings(), settings);
    EXPECT_EQ(m_storage->getConfig().password, password);
    EXPECT_TRUE(m_storage->getConfig().enabled);
    EXPECT_FALSE(readBytes(file()).contains(password.toUtf8()));
    EXPECT_EQ(
        m_credentials.entries.value(YoutubeProxyConfigStorage::passwordKey(QStringLiteral("home"))),
        password);
    EXPECT_FALSE(log.lines().join(QLatin1Char('\n')).contains(password));
    EXPECT_EQ(m_preferences->getString(QStringLiteral("youtube_proxy_host")),
              QStringLiteral("proxy.example"));
    EXPECT_EQ(m_preferences->getInt(QStringLiteral("youtube_proxy_port")), 3128);

    // A deleted profile's password leaves the credential store; an invalid active config clears
    // the older single-proxy keys.
    awaitTask(m_storage->saveSettings(m_storage->getSettings()
                                          .deleteProfile(QStringLiteral("home"))
                                          .deleteProfile(QStringLiteral("work"))));
    EXPECT_TRUE(m_credentials.entries.isEmpty());
    EXPECT_FALSE(m_preferences->containsKey(QStringLiteral("youtube_proxy_host")));
    EXPECT_FALSE(m_storage->getSettings().enabled);
}

TEST_F(YoutubeProxyConfigStorageTest, AStoreGoneDuringASaveEndsItWithoutTouchingTheStore)
{
    const YoutubeProxySettings settings = YoutubeProxySettings().upsertProfile(
        profile(QStringLiteral("home"), 3128, QStringLiteral("pw")));
    // The view goes at once, then one of its stores while the save waits for the credential store.
    for (const bool secretsGo : {false, true}) {
        SCOPED_TRACE(secretsGo ? "the secret store goes" : "the preferences store goes");
        restart();
        QCoro::Task<void> save = m_storage->saveSettings(settings);
        m_storage.reset();
        if (secretsGo)
            m_secrets.reset();
        else
            m_preferences.reset();
        try {
            awaitTask(std::move(save));
            ADD_FAILURE() << "no failure";
        } catch (const OwnerGoneError &error) {
            EXPECT_STREQ(error.what(),
                         secretsGo ? "The secret store is gone" : "The preferences store is gone");
        }
    }
}

TEST_F(YoutubeProxyConfigStorageTest, SettingsWithoutPasswordsSaveWhileTheCredentialStoreFails)
{
    const YoutubeProxySettings settings =
        YoutubeProxySettings().upsertProfile(profile(QStringLiteral("home"), 3128));

    // Unavailable since start-up: whether entries exist is unknown, and removals that fail are
    // logged only.
    m_credentials.failing = true;
    restart();
    {
        velmo::testing::LogCapture log;
        awaitTask(m_storage->saveSettings(settings));
        EXPECT_TRUE(log.contains(QStringLiteral("youtube_proxy_password_remove_failed")));
    }
    EXPECT_EQ(m_storage->getSettings(), settings);

    // Known to hold no passwords: the credential store is not asked at all.
    m_credentials.failing = false;
    restart();
    EXPECT_EQ(m_storage->getSettings(), settings);
    m_credentials.failing = true;
    m_credentials.operations.clear();
    awaitTask(m_storage->saveSettings(settings.copyWith(false)));
    EXPECT_EQ(m_credentials.operations, QStringList());
    EXPECT_FALSE(m_storage->getSettings().enabled);
    awaitTask(
        m_storage->saveSettings(settings.upsertProfile(profile(QStringLiteral("work"), 8080))));
    EXPECT_EQ(m_storage->getSettings().profiles.size(), 2);

    // A password still has to be stored.
    EXPECT_THROW(awaitTask(m_storage->saveSettings(settings.upsertProfile(
                     profile(QStringLiteral("pw"), 1, QStringLiteral("secret"))))),
                 CredentialStoreError);
}

TEST_F(YoutubeProxyConfigStorageTest, OlderPlainPasswordsAreReadAndMovedAtTheNextSave)
{
    m_preferences->setString(
        QStringLiteral("youtube_proxy_profiles"),
        QStringLiteral(
            R"([{"id":"p1","host":"h","port":"8080","username":"u","password":"old-secret"}])"));
    m_preferences->setBool(QStringLiteral("youtube_proxy_enabled"), true);
    m_preferences->setString(QStringLiteral("youtube_proxy_password"),
                             QStringLiteral("older-secret"));
    restart();
    const YoutubeProxyConfig active = m_storage->getConfig();
    EXPECT_EQ(active,
              config(QStringLiteral("h"), 8080, QStringLiteral("u"), QStringLiteral("old-secret")));

    awaitTask(m_storage->saveSettings(m_storage->getSettings()));
    ASSERT_TRUE(m_preferences->flush());
    const QByteArray bytes = readBytes(file());
    EXPECT_FALSE(bytes.contains("old-secret"));
    EXPECT_FALSE(bytes.contains("older-secret"));
    EXPECT_EQ(
        m_credentials.entries.value(YoutubeProxyConfigStorage::passwordKey(QStringLiteral("p1"))),
        QStringLiteral("old-secret"));
    restart();
    EXPECT_EQ(m_storage->getConfig(), active);
}

TEST_F(YoutubeProxyConfigStorageTest, OlderSingleProxyReadsAsTheLegacyProfile)
{
    m_preferences->setString(QStringLiteral("youtube_proxy_host"), QStringLiteral("10.0.0.1"));
    m_preferences->setInt(QStringLiteral("youtube_proxy_port"), 3128);
    m_preferences->setString(QStringLiteral("youtube_proxy_password"), QStringLiteral("pw"));
    m_preferences->setString(QStringLiteral("youtube_proxy_username"), QStringLiteral("me"));
    const YoutubeProxySettings settings = m_storage->getSettings();
    ASSERT_EQ(settings.profiles.size(), 1);
    EXPECT_EQ(settings.selectedProfileId, QStringLiteral("legacy"));
    EXPECT_EQ(settings.profiles.first().config,
              config(QStringLiteral("10.0.0.1"), 3128, QStringLiteral("me"), QStringLiteral("pw")));
    EXPECT_FALSE(settings.enabled);

    awaitTask(m_storage->saveSettings(settings));
    EXPECT_FALSE(m_preferences->containsKey(QStringLiteral("youtube_proxy_password")));
    EXPECT_EQ(m_storage->getSettings(), settings);
}

TEST_F(YoutubeProxyConfigStorageTest, UnreadableStoredValuesReadAsAbsent)
{
    const QString profilesKey = QStringLiteral("youtube_proxy_profiles");
    const std::pair<const char *, qsizetype> cases[] = {
        {R"([{"id":"a","host":"h","port":8080},{"id":"b","host":"h","port":8080.5},{"host":"h","port":1},"x"])",
         1},
        {R"([{"id":"a","host":"h","port":8080,"enabled":"yes"},{"id":"b","host":"h","port":1}])",
         0},
        {R"({"id":"a","host":"h","port":8080})", 0},
        {"not json", 0},
        {"   ", 0},
    };
    for (const auto &[stored, count] : cases) {
        m_preferences->setString(profilesKey, QLatin1String(stored));
        EXPECT_EQ(m_storage->getSettings().profiles.size(), count) << stored;
    }
    m_preferences->setInt(profilesKey, 3);
    m_preferences->setString(QStringLiteral("youtube_proxy_enabled"), QStringLiteral("true"));
    m_preferences->setString(QStringLiteral("youtube_proxy_host"), QStringLiteral("h"));
    m_preferences->setString(QStringLiteral("youtube_proxy_port"), QStringLiteral("8080"));
    EXPECT_EQ(m_storage->getSettings(), YoutubeProxySettings());

    m_preferences->setString(profilesKey, QStringLiteral(R"([{"id":"a","host":"h","port":8080}])"));
    EXPECT_TRUE(
        m_storage->getSettings().profiles.first().config.enabled); // absent `enabled` reads as on
    EXPECT_FALSE(m_storage->getSettings().enabled);
}
