// The object-storage client and the multipart upload against the storage stand-in on the loopback
// server, which checks the signature of every request.

#include "core/services/oss_multipart_upload_service.h"
#include "core/services/oss_service.h"
#include "core/time/server_clock.h"
#include "support/await_task.h"
#include "support/fake_clock.h"
#include "support/oss_storage_fake.h"
#include "support/wait_until.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QUrlQuery>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace velmo {
namespace {

using testing::awaitTask;
using testing::OssOperation;
using testing::ServerResponse;

OssRequestOptions keyed(const QString &key)
{
    OssRequestOptions options;
    options.requestKey = key;
    return options;
}

class OssClientTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        token.accessKeyId = credentials.accessKeyId;
        token.accessKeySecret = credentials.accessKeySecret;
        token.securityToken = credentials.securityToken;
        token.prefix = u"users/u1"_s;
        token.endpoint = storage.endpoint();
        // Signing follows the server's clock, which runs two hours ahead here.
        serverClock.observe(QLocale::c().toString(clock.now().toUTC().addSecs(7200),
                                                  u"ddd, dd MMM yyyy HH:mm:ss 'GMT'"_s));
        client = factory.createOssClient(token);
    }

    QString writeFile(const QString &name, qint64 size)
    {
        QByteArray data(size, Qt::Uninitialized);
        QRandomGenerator generator(static_cast<quint32>(size));
        for (qint64 i = 0; i < size; ++i)
            data[i] = char(generator.bounded(256));
        const QString path = folder.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(data);
        return path;
    }

    static QByteArray contents(const QString &path)
    {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }

    template<typename Exception, typename T>
    Exception failureOf(QCoro::Task<T> task)
    {
        try {
            awaitTask(std::move(task));
        } catch (const Exception &error) {
            return error;
        } catch (const std::exception &other) {
            ADD_FAILURE() << "another failure: " << other.what();
            throw;
        }
        ADD_FAILURE() << "no failure";
        throw std::logic_error("no failure");
    }

    QTemporaryDir folder;
    FakeClock clock;
    ServerClock serverClock{clock};
    testing::LoopbackHttpServer server;
    testing::OssFakeCredentials credentials;
    testing::OssStorageFake storage{server, credentials};
    OssClientFactory factory{clock, [this] { return serverClock.now(); }};
    StsToken token;
    std::unique_ptr<OssClient> client;
};

TEST_F(OssClientTest, EveryRequestIsSignedAndUnderstood)
{
    const QString key = u"users/u1/imports/douyin mix/混合/1.json"_s;
    const WebResponse put = awaitTask(client->putObject(key, "{\"a\":1}", "application/json"));
    EXPECT_EQ(put.statusCode, 200);
    EXPECT_EQ(storage.object(key), QByteArray("{\"a\":1}"));
    const auto &typed = server.requests().last();
    EXPECT_EQ(typed.header("Content-Type"), QByteArray("application/json"));
    EXPECT_EQ(typed.header("x-oss-content-sha256"), QByteArray("UNSIGNED-PAYLOAD"));
    // Signed at the server's time, not the local one.
    EXPECT_EQ(typed.header("x-oss-date"),
              serverClock.now().toUTC().toString(u"yyyyMMdd'T'HHmmss'Z'"_s).toLatin1());

    const QString path = writeFile(u"clip.mp4"_s, 300'000);
    QList<qint64> sent;
    awaitTask(client->putObjectFromFile(u"users/u1/transcripts/7/original.mp4"_s, path, {},
                                        [&sent](qint64 done, qint64 total) {
                                            EXPECT_EQ(total, 300'000);
                                            sent.append(done);
                                        }));
    EXPECT_EQ(storage.object(u"users/u1/transcripts/7/original.mp4"_s), contents(path));
    EXPECT_EQ(server.requests().last().header("Content-Type"), QByteArray("video/mp4"));
    ASSERT_FALSE(sent.isEmpty());
    EXPECT_EQ(sent.last(), 300'000);

    const QString big = u"users/u1/books/a b.epub"_s;
    const OssInitiateResult initiated = awaitTask(client->initiateMultipartUpload(big));
    ASSERT_FALSE(initiated.uploadId.isEmpty());
    EXPECT_EQ(server.requests().last().target.endsWith("?uploads"), true);
    const WebResponse part =
        awaitTask(client->uploadPartFromFile(big, initiated.uploadId, 1, path, 100'000, 150'000));
    const QByteArray etag = part.headers.value("ETag").value_or(QByteArray());
    ASSERT_TRUE(etag.startsWith('"'));
    awaitTask(client->completeMultipartUpload(big, initiated.uploadId,
                                              {{1, QString::fromLatin1(etag).remove(u'"')}}));
    EXPECT_EQ(storage.object(big), contents(path).mid(100'000, 150'000));
    EXPECT_TRUE(server.requests().last().body.contains("<ETag>&quot;"));

    const OssInitiateResult second = awaitTask(client->initiateMultipartUpload(big));
    awaitTask(client->abortMultipartUpload(big, second.uploadId));
    EXPECT_EQ(storage.abortedUploads(), QStringList{second.uploadId});

    // A signed address reads the object without any header.
    const QUrl address = client->signedGetUrl(big, std::chrono::seconds(600));
    EXPECT_EQ(QUrlQuery(address).queryItemValue(u"x-oss-expires"_s), u"600"_s);
    WebHttpClientSettings plainSettings;
    plainSettings.clock = &clock;
    WebHttpClient plain(plainSettings);
    EXPECT_EQ(awaitTask(plain.send(WebRequest(address))).body,
              contents(path).mid(100'000, 150'000));

    EXPECT_EQ(storage.signatureFailures(), 0);
    EXPECT_EQ(storage.operations(),
              (QList<OssOperation>{OssOperation::putObject, OssOperation::putObject,
                                   OssOperation::initiate, OssOperation::uploadPart,
                                   OssOperation::complete, OssOperation::initiate,
                                   OssOperation::abort, OssOperation::get}));
}

TEST_F(OssClientTest, RefusalsBecomeClientFailures)
{
    // Credentials the service does not know: the signature does not match.
    token.accessKeySecret = u"wrong"_s;
    const auto wrong = factory.createOssClient(token);
    const auto denied = failureOf<OssClientException>(wrong->putObject(u"users/u1/x.json"_s, "{}"));
    EXPECT_EQ(denied.kind(), OssErrorKind::accessDenied);
    ASSERT_TRUE(denied.response());
    EXPECT_EQ(denied.response()->statusCode, 403);
    EXPECT_TRUE(denied.response()->body.contains("SignatureDoesNotMatch"));
    EXPECT_EQ(storage.signatureFailures(), 1);

    const auto missing =
        failureOf<OssClientException>(client->abortMultipartUpload(u"users/u1/x.mp4"_s, u"nope"_s));
    EXPECT_EQ(missing.kind(), OssErrorKind::notFound);
    EXPECT_EQ(missing.message(), u"The specified upload does not exist."_s);

    storage.script(OssOperation::putObject, ServerResponse::text(500, "busy"));
    const auto busy = failureOf<HttpException>(client->putObject(u"users/u1/y.json"_s, "{}"));
    EXPECT_EQ(busy.kind(), TransportErrorKind::badResponse);
    EXPECT_EQ(busy.error().statusCode, 500);

    // Twice: Qt sends a request again once when a kept-alive connection closes under it.
    storage.dropNext(OssOperation::putObject);
    storage.dropNext(OssOperation::putObject);
    const auto dropped = failureOf<HttpException>(client->putObject(u"users/u1/y.json"_s, "{}"));
    EXPECT_EQ(dropped.error().causeKind, u"RemoteHostClosedError"_s);
}

TEST_F(OssClientTest, AddressesFollowTheEndpoint)
{
    const struct
    {
        std::optional<QString> endpoint;
        QString address;
    } cases[] = {
        {std::nullopt, u"https://velmorakinto-app.oss-accelerate.aliyuncs.com/u/1/a%20b.mp4"_s},
        {u"  "_s, u"https://velmorakinto-app.oss-accelerate.aliyuncs.com/u/1/a%20b.mp4"_s},
        {u"oss-cn-beijing.aliyuncs.com"_s,
         u"https://velmorakinto-app.oss-cn-beijing.aliyuncs.com/u/1/a%20b.mp4"_s},
        {u"http://127.0.0.1:9000/"_s, u"http://127.0.0.1:9000/velmorakinto-app/u/1/a%20b.mp4"_s},
        {u"10.0.0.2"_s, u"https://10.0.0.2/velmorakinto-app/u/1/a%20b.mp4"_s},
    };
    for (const auto &c : cases) {
        token.endpoint = c.endpoint;
        EXPECT_EQ(factory.createOssClient(token)
                      ->objectUrl(u"u/1/a b.mp4"_s)
                      .toString(QUrl::FullyEncoded),
                  c.address)
            << c.endpoint.value_or(u"none"_s).toStdString();
    }
}

TEST_F(OssClientTest, CancelsByRequestKeyAndRunsFiveAtOnce)
{
    for (int i = 0; i < 6; ++i)
        storage.holdNext(OssOperation::putObject);
    std::vector<QCoro::Task<WebResponse>> puts;
    for (int i = 0; i < 6; ++i) {
        puts.push_back(client->putObject(u"users/u1/p%1.json"_s.arg(i), "{}", "application/json",
                                         keyed(i == 0 ? u"first"_s : QString())));
    }
    ASSERT_TRUE(server.waitForRequests(5));
    for (int turn = 0; turn < 20; ++turn)
        QCoreApplication::processEvents();
    EXPECT_EQ(server.requests().size(), 5);

    // Cancelling the first frees its slot for the sixth.
    client->cancel(u"first"_s);
    const auto cancelled = failureOf<HttpException>(std::move(puts[0]));
    EXPECT_EQ(cancelled.kind(), TransportErrorKind::cancel);
    ASSERT_TRUE(server.waitForRequests(6));
    EXPECT_TRUE(testing::waitUntil([&] { return server.heldCount() == 6; }, 5000));
    server.releaseHeld();
    for (size_t i = 1; i < puts.size(); ++i)
        EXPECT_EQ(awaitTask(std::move(puts[i])).statusCode, 200);
    // The key runs again afterwards.
    EXPECT_EQ(awaitTask(client->putObject(u"users/u1/again.json"_s, "{}", "application/json",
                                          keyed(u"first"_s)))
                  .statusCode,
              200);
}

class MultipartUploadTest : public OssClientTest
{};

TEST_F(MultipartUploadTest, SmallFileGoesInOnePut)
{
    const QString path = writeFile(u"small.m4a"_s, 50'000);
    QList<std::pair<qint64, qint64>> progress;
    awaitTask(OSSMultipartUploadService::uploadFile(
        *client, path, u"users/u1/practice/a.m4a"_s, std::nullopt,
        [&](qint64 done, qint64 total) { progress.append({done, total}); }));
    EXPECT_EQ(progress, (QList<std::pair<qint64, qint64>>{{0, 50'000}, {50'000, 50'000}}));
    EXPECT_EQ(storage.operations(), QList<OssOperation>{OssOperation::putObject});
    EXPECT_EQ(storage.object(u"users/u1/practice/a.m4a"_s), contents(path));
}

TEST_F(MultipartUploadTest, LargeFileGoesInPartsInOrder)
{
    const qint64 size = 3 * 1'048'576;
    const QString path = writeFile(u"long.opus"_s, size);
    const QString key = u"users/u1/transcripts/9/audio.opus"_s;
    QList<std::pair<qint64, qint64>> progress;
    awaitTask(OSSMultipartUploadService::uploadFile(
        *client, path, key, std::nullopt,
        [&](qint64 done, qint64 total) { progress.append({done, total}); }));

    EXPECT_EQ(storage.object(key), contents(path));
    QList<OssOperation> expected{OssOperation::initiate};
    for (int i = 0; i < 6; ++i)
        expected.append(OssOperation::uploadPart);
    expected.append(OssOperation::complete);
    EXPECT_EQ(storage.operations(), expected);
    for (int i = 1; i <= 6; ++i)
        EXPECT_EQ(storage.seen()[i].partNumber, i);
    EXPECT_EQ(storage.signatureFailures(), 0);
    ASSERT_FALSE(progress.isEmpty());
    EXPECT_EQ(progress.first(), std::make_pair(qint64(0), size));
    EXPECT_EQ(progress.last(), std::make_pair(size, size));
    for (qsizetype i = 1; i < progress.size(); ++i)
        EXPECT_LE(progress[i - 1].first, progress[i].first);

    // One part alone, as the background upload resumes: its file range and a record.
    const OssInitiateResult initiated = awaitTask(client->initiateMultipartUpload(key));
    QList<qint64> sent;
    const OssPartRecord record = awaitTask(OSSMultipartUploadService::uploadPart(
        *client, path, 524'288, key, 2 * 524'288, [&sent](qint64 bytes) { sent.append(bytes); }, {},
        3, initiated.uploadId));
    EXPECT_EQ(record.partNumber, 3);
    EXPECT_EQ(record.size, 524'288);
    EXPECT_FALSE(record.etag.contains(u'"'));
    EXPECT_TRUE(QDateTime::fromString(record.lastModified, Qt::ISODateWithMs).isValid());
    EXPECT_EQ(storage.uploads().value(initiated.uploadId).parts.value(3),
              contents(path).mid(2 * 524'288, 524'288));
    ASSERT_FALSE(sent.isEmpty());
    EXPECT_EQ(sent.last(), 524'288);
}

TEST_F(MultipartUploadTest, FailuresAbortTheUpload)
{
    const qint64 size = 3 * 1'048'576;
    const QString key = u"users/u1/transcripts/9/original.wav"_s;
    struct Case
    {
        const char *name;
        std::function<void(const QString &path)> arrange;
        std::function<void(const QString &path, CancelToken &)> onProgress;
        OssErrorKind kind;
        QString message;
        bool aborted;
    };
    const Case cases[] = {
        {"a file that shrinks", nullptr,
         [](const QString &path, CancelToken &) {
             if (QFileInfo(path).size() > 600'000)
                 QFile::resize(path, 600'000);
         },
         OssErrorKind::fileSystem, u"无法读取足够的数据：预期 524288 字节,实际读取 75712 字节"_s,
         true},
        {"a missing ETag",
         [this](const QString &) {
             storage.script(OssOperation::uploadPart, ServerResponse::empty(200), 2);
         },
         nullptr, OssErrorKind::uploadPartFailed, u"分片 2 上传响应中缺少 ETag。"_s, true},
        {"an empty upload id",
         [this](const QString &) {
             storage.script(OssOperation::initiate,
                            ServerResponse::text(200,
                                                 "<InitiateMultipartUploadResult>"
                                                 "<UploadId></UploadId>"
                                                 "</InitiateMultipartUploadResult>",
                                                 "application/xml"));
         },
         nullptr, OssErrorKind::initiateMultipartFailed, u"初始化分片上传失败, uploadId 为空。"_s,
         false},
        {"a failing part",
         [this](const QString &) {
             storage.script(OssOperation::uploadPart, ServerResponse::text(500, "down"), 4);
         },
         nullptr, OssErrorKind::unknown, QString(), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = writeFile(QString::fromLatin1(c.name), size);
        const qsizetype abortedBefore = storage.abortedUploads().size();
        if (c.arrange)
            c.arrange(path);
        CancelToken token;
        const auto error = failureOf<OssClientException>(OSSMultipartUploadService::uploadFile(
            *client, path, key, token, [&](qint64 done, qint64) {
                if (c.onProgress && done == 524'288)
                    c.onProgress(path, token);
            }));
        EXPECT_EQ(error.kind(), c.kind);
        if (!c.message.isEmpty())
            EXPECT_EQ(error.message(), c.message);
        else
            EXPECT_TRUE(error.message().startsWith(u"分片上传失败: "_s)) << error.what();
        EXPECT_EQ(storage.abortedUploads().size() - abortedBefore, c.aborted ? 1 : 0);
        if (c.kind == OssErrorKind::initiateMultipartFailed) {
            ASSERT_TRUE(error.response());
            EXPECT_EQ(error.response()->statusCode, 200);
        }
    }
    EXPECT_TRUE(storage.uploads().isEmpty());
}

TEST_F(MultipartUploadTest, CancellingDuringAPartAbortsIt)
{
    const QString path = writeFile(u"five.mp3"_s, 5 * 524'288);
    storage.holdNext(OssOperation::uploadPart, 3);
    CancelToken token;
    auto upload =
        OSSMultipartUploadService::uploadFile(*client, path, u"users/u1/t/original.mp3"_s, token);
    ASSERT_TRUE(testing::waitUntil([&] { return server.heldCount() == 1; }, 5000));
    token.cancel();
    const auto error = failureOf<OssClientException>(std::move(upload));
    EXPECT_EQ(error.kind(), OssErrorKind::requestCancelled);
    EXPECT_EQ(error.message(), u"分片上传被取消。"_s);
    EXPECT_EQ(storage.abortedUploads().size(), 1);
    EXPECT_TRUE(storage.uploads().isEmpty());

    // Cancelled before it starts: the same failure, its cause the client's "cancelled".
    const auto early = failureOf<OssClientException>(
        OSSMultipartUploadService::uploadFile(*client, path, u"users/u1/t/original.mp3"_s, token));
    EXPECT_EQ(early.kind(), OssErrorKind::requestCancelled);
}

TEST_F(MultipartUploadTest, RejectsMissingAndEmptyFiles)
{
    const QString missing = folder.filePath(u"none.mp4"_s);
    const auto notFound = failureOf<OssClientException>(
        OSSMultipartUploadService::uploadFile(*client, missing, u"users/u1/a"_s));
    EXPECT_EQ(notFound.kind(), OssErrorKind::fileSystem);
    EXPECT_EQ(notFound.message(), u"文件未找到: "_s + missing);

    const QString empty = writeFile(u"empty.mp4"_s, 0);
    const auto zero = failureOf<OssClientException>(
        OSSMultipartUploadService::uploadFile(*client, empty, u"users/u1/a"_s));
    EXPECT_EQ(zero.kind(), OssErrorKind::invalidArgument);
    EXPECT_EQ(zero.message(), u"文件大小为0,不能进行分片上传"_s);
    EXPECT_TRUE(server.requests().isEmpty());
}

} // namespace
} // namespace velmo
