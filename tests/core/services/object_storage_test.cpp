// Object storage: the version-4 signature against vectors computed by golden/oss_v4_vectors.py,
// the part layout, object keys, and the temporary credentials against the loopback server.

#include "core/api_client/api_test_support.h"
#include "core/services/oss_multipart_upload_service.h"
#include "core/services/oss_object_storage.h"
#include "core/services/oss_signature.h"
#include "core/services/sts_token_manager.h"
#include "support/oss_storage_fake.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace velmo {
namespace {

using testing::awaitTask;
using testing::ServerResponse;

TEST(OssSignature, MatchesTheGoldenVectors)
{
    const struct
    {
        QByteArray method;
        QString key;
        QList<std::pair<QString, std::optional<QString>>> query;
        QByteArray contentType;
        QString accessKeyId;
        QString secret;
        QString token;
        QDateTime time;
        QByteArray signature;
    } cases[] = {
        {"PUT",
         u"u1/transcripts/7/original.mp4"_s,
         {},
         "video/mp4",
         u"AKIDEXAMPLE"_s,
         u"test-secret"_s,
         u"tok+en/="_s,
         QDateTime(QDate(2026, 1, 5), QTime(9, 0), Qt::UTC),
         "18b6357cf831df52ceef24d7ea1705866939fbdcd9b6f32ad6ab436fb9873620"},
        {"POST",
         u"u1/books/a b.epub"_s,
         {{u"uploads"_s, std::nullopt}},
         "application/octet-stream",
         u"AKIDEXAMPLE"_s,
         u"test-secret"_s,
         QString(),
         QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59), Qt::UTC),
         "7b88614924039f5e022e67b6707ae6535c1e879fe6b7dcbfbd971cc588db2b34"},
        {"PUT",
         u"u1/x/chunks/3.opus"_s,
         {{u"uploadId"_s, u"0004B9894A22E5B1888A1E29F823****"_s}, {u"partNumber"_s, u"12"_s}},
         "application/octet-stream",
         u"AK2"_s,
         u"s3cr3t"_s,
         u"sts-token"_s,
         QDateTime(QDate(2026, 1, 5), QTime(9, 0), Qt::UTC),
         "375c3aa0d1d4ad95a02818e414827f6c8518bf6d387904bf1cc61fa200be9a6d"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.key.toStdString());
        OssSigningRequest request;
        request.method = c.method;
        request.bucket = u"velmorakinto-app"_s;
        request.key = c.key;
        request.query = c.query;
        request.headers.set("Content-Type", c.contentType);
        const OssSignature signature =
            signOssRequestV4(request, {c.accessKeyId, c.secret, c.token}, u"cn-beijing"_s, c.time);
        EXPECT_EQ(signature.signature, c.signature);
        EXPECT_EQ(signature.headers.value("Authorization"),
                  "OSS4-HMAC-SHA256 Credential=" + c.accessKeyId.toUtf8() + '/' +
                      c.time.toString(u"yyyyMMdd"_s).toLatin1() +
                      "/cn-beijing/oss/aliyun_v4_request,Signature=" + c.signature);
        EXPECT_EQ(signature.headers.value("x-oss-content-sha256"), "UNSIGNED-PAYLOAD");
        EXPECT_EQ(signature.headers.contains("x-oss-security-token"), !c.token.isEmpty());
    }
}

TEST(OssPartLayout, CutsFilesByTheirSize)
{
    const struct
    {
        qint64 size;
        qint64 count;
        qint64 partSize;
    } cases[] = {
        {0, 1, 0},
        {1, 1, 1},
        {50'000, 1, 50'000},
        {102'399, 1, 102'399},
        {300'000, 1, 300'000},
        {3 * 1'048'576, 6, 524'288},
        {10'485'759, 20, 524'288},
        {10'485'760, 10, 1'048'576},
        {15'000'000, 15, 1'000'000},
        {104'857'600, 50, 2'097'152},
        {600LL * 1'048'576, 120, 5'242'880},
        {60'000'000'000LL, 10'000, 6'000'000},
    };
    for (const auto &c : cases) {
        const OssPartLayout layout = OSSMultipartUploadService::partLayout(c.size);
        EXPECT_EQ(layout.partCount, c.count) << c.size;
        EXPECT_EQ(layout.partSize, c.partSize) << c.size;
    }
    const OssPartLayout layout = OSSMultipartUploadService::partLayout(15'000'000);
    EXPECT_EQ(layout.offsetOf(15), 14'000'000);
    EXPECT_EQ(layout.lengthOf(15, 15'000'000), 1'000'000);
}

json::Object tokenJson(const QString &id, const QDateTime &expiration)
{
    return json::Object{{"AccessKeyId", json::fromQString(id)},
                        {"AccessKeySecret", "secret"},
                        {"SecurityToken", "token"},
                        {"Expiration", json::fromQString(expiration.toString(Qt::ISODate))},
                        {"prefix", "users/u1"},
                        {"endpoint", nullptr}};
}

class StsTokenManagerTest : public testing::ApiClientFixture
{};

TEST_F(StsTokenManagerTest, CachesByServerTimeMergesFetchesAndResets)
{
    // The server's clock runs ten minutes ahead of the local one.
    const QDateTime serverNow = clock.now().toUTC().addSecs(600);
    serverClockInstance.observe(
        QLocale::c().toString(serverNow, u"ddd, dd MMM yyyy HH:mm:ss 'GMT'"_s));
    ASSERT_GT(serverClockInstance.now(), clock.now().addSecs(590));
    int fetches = 0;
    server.on("GET", "/oss/sts", [&](const testing::RecordedRequest &) {
        ++fetches;
        // Valid for 8 more minutes by the server's clock: 18 by the local one.
        return ServerResponse::json(200,
                                    tokenJson(u"id-%1"_s.arg(fetches), serverNow.addSecs(480)));
    });
    server.on("GET", "/oss/sts-scoped",
              {ServerResponse::json(200, tokenJson(u"scoped"_s, serverNow.addSecs(3600)))});

    StsTokenManager manager(*client, serverClockInstance);
    const auto both = [&manager]() -> QCoro::Task<QStringList> {
        auto first = manager.ensureValid();
        auto second = manager.ensureValid();
        const StsToken a = co_await std::move(first);
        const StsToken b = co_await std::move(second);
        co_return QStringList{a.accessKeyId, b.accessKeyId};
    };
    EXPECT_EQ(awaitTask(both()), (QStringList{u"id-1"_s, u"id-1"_s}));
    EXPECT_EQ(fetches, 1);
    EXPECT_EQ(StsTokenObjectKey::buildKey(awaitTask(manager.ensureValid()), u"a/b.mp4"_s),
              u"users/u1/a/b.mp4"_s);
    EXPECT_EQ(fetches, 1);

    // Three minutes on, less than five are left by the server's clock.
    clock.advance(std::chrono::minutes(3) + std::chrono::seconds(1));
    EXPECT_EQ(awaitTask(manager.ensureValid()).accessKeyId, u"id-2"_s);

    const StsToken scoped = awaitTask(manager.ensureValid(StsPurpose::cloudSyncMedia));
    EXPECT_EQ(scoped.accessKeyId, u"scoped"_s);
    EXPECT_EQ(server.requestsTo("/oss/sts-scoped").last().query(),
              QByteArray("purpose=cloud_sync_media"));

    // A recalibration need fetches even while valid.
    clock.jumpWallClock(std::chrono::minutes(5));
    ASSERT_TRUE(serverClockInstance.needsRecalibration());
    awaitTask(manager.ensureValid(StsPurpose::cloudSyncMedia));
    EXPECT_EQ(server.requestsTo("/oss/sts-scoped").size(), 2);
}

TEST_F(StsTokenManagerTest, AResetDuringAFetchFailsIt)
{
    server.on("GET", "/oss/sts",
              {ServerResponse::held(ServerResponse::json(
                  200, tokenJson(u"late"_s, clock.now().toUTC().addSecs(3600))))});
    StsTokenManager manager(*client, serverClockInstance);
    auto waiting = manager.ensureValid();
    ASSERT_TRUE(server.waitForRequests(1));
    manager.reset();
    server.releaseHeld();
    try {
        awaitTask(std::move(waiting));
        FAIL() << "no failure";
    } catch (const StsTokenStateError &error) {
        EXPECT_STREQ(error.what(), "OSS credentials invalidated during sign-out");
    }
}

TEST_F(StsTokenManagerTest, UploadsThroughTheImportsUploaderAndTheAccountClients)
{
    testing::OssStorageFake storage(server);
    const testing::OssFakeCredentials secrets;
    server.on("GET", "/oss/sts",
              {ServerResponse::json(
                  200, json::Object{{"AccessKeyId", json::fromQString(secrets.accessKeyId)},
                                    {"AccessKeySecret", json::fromQString(secrets.accessKeySecret)},
                                    {"SecurityToken", json::fromQString(secrets.securityToken)},
                                    {"Expiration",
                                     json::fromQString(
                                         clock.now().toUTC().addSecs(3600).toString(Qt::ISODate))},
                                    {"prefix", "users/u1"},
                                    {"endpoint", json::fromQString(storage.endpoint())}})});
    QTemporaryDir folder;
    const QString path = folder.filePath(u"mix.json"_s);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("{\"items\":[]}");
    file.close();

    StsTokenManager manager(*client, serverClockInstance);
    OssClientFactory clients(clock, [this] { return serverClockInstance.now(); });
    StsObjectStorageUploader uploader(manager, clients);
    EXPECT_EQ(awaitTask(uploader.uploadFile(u"imports/douyin-mix/42/1.json"_s, path)),
              u"users/u1/imports/douyin-mix/42/1.json"_s);
    EXPECT_EQ(storage.object(u"users/u1/imports/douyin-mix/42/1.json"_s),
              QByteArray("{\"items\":[]}"));

    StsCredentials credentials;
    credentials.accessKeyId = secrets.accessKeyId;
    credentials.accessKeySecret = secrets.accessKeySecret;
    credentials.securityToken = secrets.securityToken;
    credentials.keyPrefix = u"users/u1"_s;
    credentials.endpoint = storage.endpoint();
    const std::unique_ptr<ObjectStorageClient> account =
        ossObjectStorageClients(clients)(credentials);
    awaitTask(account->uploadFile(credentials.buildKey(u"avatars/1.jpg"_s), path));
    EXPECT_TRUE(storage.object(u"users/u1/avatars/1.jpg"_s).has_value());
    EXPECT_EQ(storage.signatureFailures(), 0);
}

} // namespace
} // namespace velmo
