#include "shared/storage/session_storage.h"

#include "secured_preferences_fixture.h"
#include "storage_test_util.h"
#include "support/await_task.h"
#include "support/fake_clock.h"
#include "support/recording_credential_store.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <qcoro/qcorotask.h>

using namespace velmo;
using velmo::testing::awaitTask;
using velmo::testing::FakeClock;
using velmo::testing::readBytes;
using velmo::testing::RecordingCredentialStore;

namespace {

const QString kToken = QStringLiteral("tok-3f9a-SECRET");

Session sampleSession()
{
    return {QStringLiteral("s-1"),
            DateTime::parse(QStringLiteral("2026-01-01T08:00:00.000Z")),
            DateTime::parse(QStringLiteral("2026-01-02T08:00:00.000Z")),
            DateTime::parse(QStringLiteral("2026-01-05T09:00:00.000Z")),
            QStringLiteral("u-1"),
            kToken};
}

} // namespace

class SessionStorageTest : public velmo::testing::SecuredPreferencesTest<SessionStorage>
{
protected:
    std::unique_ptr<SessionStorage> open(PreferencesStore &preferences,
                                         SecretStore &secrets) override
    {
        return std::make_unique<SessionStorage>(preferences, secrets, m_clock);
    }

    FakeClock m_clock; // 2026-01-05T09:00:00Z
};

TEST(SessionRecord, JsonFormTextFormAndReadingErrors)
{
    const Session session = sampleSession();
    const json::Value written(session.toJson());
    EXPECT_EQ(
        json::toText(written),
        QByteArray(
            R"({"id":"s-1","createdAt":"2026-01-01T08:00:00.000Z","updatedAt":"2026-01-02T08:00:00.000Z",)"
            R"("expiresAt":"2026-01-05T09:00:00.000Z","userId":"u-1","sessionToken":"tok-3f9a-SECRET"})"));
    EXPECT_EQ(Session::fromJson(written), session);
    EXPECT_TRUE(Session::fromJson(written).expiresAt.isUtc());
    EXPECT_EQ(qHash(Session::fromJson(written)), qHash(session));
    EXPECT_NE(session.withExpiresAt(DateTime::parse(QStringLiteral("2026-02-01T00:00:00Z"))),
              session);

    const QString text = session.toString();
    EXPECT_TRUE(
        text.startsWith(QStringLiteral("Session(id: s-1, createdAt: 2026-01-01T08:00:00.000Z,")));
    EXPECT_FALSE(text.contains(kToken));

    json::Object missing = session.toJson();
    missing.erase("userId");
    EXPECT_THROW(Session::fromJson(json::Value(missing)), json::TypeError);
    json::Object number = session.toJson();
    number["id"] = 7;
    EXPECT_THROW(Session::fromJson(json::Value(number)), json::TypeError);
    json::Object badDate = session.toJson();
    badDate["expiresAt"] = "tomorrow";
    EXPECT_THROW(Session::fromJson(json::Value(badDate)), json::FormatError);
}

TEST_F(SessionStorageTest, TheTokenIsKeptInTheCredentialStoreOnly)
{
    const Session session = sampleSession();
    awaitTask(m_storage->saveSession(session));
    EXPECT_EQ(m_storage->getSession(), session);
    EXPECT_EQ(m_credentials.entries.value(SessionStorage::tokenKey(QStringLiteral("s-1"))), kToken);
    ASSERT_TRUE(m_preferences->flush());
    const QByteArray bytes = readBytes(file());
    EXPECT_TRUE(bytes.contains("\\\"expiresAt\\\":\\\"2026-01-05T09:00:00.000Z\\\""))
        << bytes.toStdString();
    EXPECT_FALSE(bytes.contains(kToken.toUtf8()));

    restart();
    EXPECT_EQ(m_storage->getSession(), session);

    // A new session removes the earlier token; clearing removes the rest.
    Session next = sampleSession();
    next.id = QStringLiteral("s-2");
    next.sessionToken = QStringLiteral("tok-2");
    awaitTask(m_storage->saveSession(next));
    EXPECT_EQ(m_credentials.entries.keys(),
              QStringList{SessionStorage::tokenKey(QStringLiteral("s-2"))});
    awaitTask(m_storage->clearSession());
    EXPECT_EQ(m_storage->getSession(), std::nullopt);
    EXPECT_TRUE(m_credentials.entries.isEmpty());
    EXPECT_FALSE(m_preferences->containsKey(QStringLiteral("session")));
}

TEST_F(SessionStorageTest, ValidOnlyWhileTheExpiryLiesStrictlyAhead)
{
    const QDateTime now = m_clock.now();
    const std::pair<qint64, bool> cases[] = {
        {-1000, false}, {0, false}, {1, true}, {3600 * 1000, true}};
    for (const auto &[offsetMs, valid] : cases) {
        Session session = sampleSession();
        // Written with an offset: compared by instant whatever the zone.
        session.expiresAt = DateTime::parse(
            now.addMSecs(offsetMs).toOffsetFromUtc(8 * 3600).toString(Qt::ISODateWithMs));
        awaitTask(m_storage->saveSession(session));
        EXPECT_EQ(m_storage->hasValidSession(), valid) << offsetMs;
    }
}

TEST_F(SessionStorageTest, DamagedValuesReadAsNoSession)
{
    awaitTask(m_storage->saveSession(sampleSession()));
    const QString good = *m_preferences->getString(QStringLiteral("session"));
    const QString cases[] = {
        QStringLiteral("{}"),
        QStringLiteral("not json"),
        QStringLiteral("[1]"),
        QString(good).replace(QStringLiteral("\"s-1\""), QStringLiteral("1")),
        QString(good).replace(QStringLiteral("2026-01-05T09:00:00.000Z"), QStringLiteral("soon")),
        QString(good).replace(QStringLiteral("\"userId\""), QStringLiteral("\"user\"")),
        QString(good).replace(QStringLiteral("\"s-1\""),
                              QStringLiteral("\"s-9\"")), // no token for this id
    };
    for (const QString &stored : cases) {
        m_preferences->setString(QStringLiteral("session"), stored);
        EXPECT_EQ(m_storage->getSession(), std::nullopt) << stored.toStdString();
        EXPECT_FALSE(m_storage->hasValidSession());
    }
    m_preferences->setInt(QStringLiteral("session"), 5);
    EXPECT_EQ(m_storage->getSession(), std::nullopt);
}

TEST_F(SessionStorageTest, RenewingOnlyMovesTheExpiryLater)
{
    EXPECT_FALSE(awaitTask(
        m_storage->renewExpiresAt(DateTime::parse(QStringLiteral("2030-01-01T00:00:00Z")))));
    EXPECT_FALSE(m_preferences->containsKey(QStringLiteral("session")));

    const Session session = sampleSession();
    awaitTask(m_storage->saveSession(session));
    const QString stored = *m_preferences->getString(QStringLiteral("session"));
    const int credentialWrites = int(m_credentials.operations.size());

    EXPECT_FALSE(awaitTask(m_storage->renewExpiresAt(session.expiresAt)));
    EXPECT_FALSE(awaitTask(
        m_storage->renewExpiresAt(DateTime::parse(QStringLiteral("2026-01-05T08:59:59Z")))));
    EXPECT_EQ(m_preferences->getString(QStringLiteral("session")), stored);

    const DateTime later = DateTime::parse(QStringLiteral("2026-01-05T09:00:01.000Z"));
    EXPECT_TRUE(awaitTask(m_storage->renewExpiresAt(later)));
    EXPECT_EQ(m_storage->getSession(), session.withExpiresAt(later));
    EXPECT_EQ(
        *m_preferences->getString(QStringLiteral("session")),
        QString(stored).replace(QStringLiteral("09:00:00.000Z"), QStringLiteral("09:00:01.000Z")));
    EXPECT_EQ(m_credentials.operations.size(), credentialWrites); // the token is not written again

    // Overlapping renewals leave the later expiry.
    const DateTime plusTwo = DateTime::parse(QStringLiteral("2026-01-05T09:00:03.000Z"));
    const DateTime plusOne = DateTime::parse(QStringLiteral("2026-01-05T09:00:02.000Z"));
    QCoro::Task<bool> first = m_storage->renewExpiresAt(plusTwo);
    QCoro::Task<bool> second = m_storage->renewExpiresAt(plusOne);
    EXPECT_TRUE(awaitTask(std::move(first)));
    EXPECT_FALSE(awaitTask(std::move(second)));
    restart();
    EXPECT_EQ(m_storage->getSession()->expiresAt, plusTwo);
}

TEST_F(SessionStorageTest, APlainTokenIsMovedToTheCredentialStoreOnce)
{
    const Session session = sampleSession();
    const QString plain = QString::fromUtf8(json::toText(json::Value(session.toJson())));
    m_preferences->setString(QStringLiteral("session"), plain);

    // While the credential store is locked the plain preference stays and still signs in.
    m_credentials.failing = true;
    restart();
    EXPECT_EQ(m_storage->getSession(), session);
    EXPECT_EQ(m_preferences->getString(QStringLiteral("session")), plain);

    m_credentials.failing = false;
    restart();
    EXPECT_EQ(m_storage->getSession(), session);
    EXPECT_EQ(m_credentials.entries.value(SessionStorage::tokenKey(QStringLiteral("s-1"))), kToken);
    ASSERT_TRUE(m_preferences->flush());
    EXPECT_FALSE(readBytes(file()).contains(kToken.toUtf8()));

    m_credentials.operations.clear();
    restart();
    EXPECT_EQ(m_storage->getSession(), session);
    EXPECT_EQ(m_credentials.operations, QStringList{QStringLiteral("read session_token:s-1")});
}

TEST_F(SessionStorageTest, AFailingCredentialStoreFailsTheSaveAndKeepsTheEarlierSession)
{
    // Nothing stored yet: nothing is stored after the failure either.
    m_credentials.failing = true;
    EXPECT_THROW(awaitTask(m_storage->saveSession(sampleSession())), CredentialStoreError);
    EXPECT_EQ(m_storage->getSession(), std::nullopt);
    EXPECT_FALSE(m_preferences->containsKey(QStringLiteral("session")));

    m_credentials.failing = false;
    const Session earlier = sampleSession();
    awaitTask(m_storage->saveSession(earlier));
    const QString storedRecord = *m_preferences->getString(QStringLiteral("session"));

    // A new session, and a new token for the same session: record and token stay the earlier ones.
    Session other = sampleSession();
    other.id = QStringLiteral("s-2");
    other.userId = QStringLiteral("u-2");
    other.sessionToken = QStringLiteral("tok-2");
    Session sameId = sampleSession();
    sameId.sessionToken = QStringLiteral("tok-1b");
    sameId.expiresAt = DateTime::parse(QStringLiteral("2026-02-01T00:00:00.000Z"));
    m_credentials.failing = true;
    for (const Session &next : {other, sameId}) {
        SCOPED_TRACE(next.id.toStdString());
        QCoro::Task<void> save = m_storage->saveSession(next);
        EXPECT_EQ(m_preferences->getString(QStringLiteral("session")),
                  storedRecord); // the record waits for the token
        EXPECT_THROW(awaitTask(std::move(save)), CredentialStoreError);
        EXPECT_EQ(m_storage->getSession(), earlier);
        EXPECT_EQ(m_preferences->getString(QStringLiteral("session")), storedRecord);
    }

    m_credentials.failing = false;
    restart();
    EXPECT_EQ(m_storage->getSession(), earlier);
    EXPECT_EQ(m_credentials.entries,
              (QMap<QString, QString>{{SessionStorage::tokenKey(QStringLiteral("s-1")), kToken}}));
}

TEST(UserStorage, KeepsTheUserIdAsText)
{
    QTemporaryDir dir;
    auto preferences =
        PreferencesStore::open(QDir(dir.path()).filePath(QStringLiteral("preferences.json")));
    UserStorage users(*preferences);
    EXPECT_EQ(users.getUserId(), std::nullopt);
    users.saveUserId(QStringLiteral("u-1"));
    EXPECT_EQ(users.getUserId(), QStringLiteral("u-1"));
    users.clearUserId();
    EXPECT_EQ(users.getUserId(), std::nullopt);
    preferences->setInt(QStringLiteral("userId"), 17);
    EXPECT_EQ(users.getUserId(), std::nullopt);
}
