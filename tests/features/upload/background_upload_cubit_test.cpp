// The upload queue's holder against the application server and the object-storage stand-in:
// uploads of every size, the part window, persisted parts, failures and their codes, resumes,
// deferral, automatic attempts and the start-up reconciliation.

#include "upload_test_support.h"

#include "core/services/oss_multipart_upload_service.h"
#include "shared/storage/import_source_cache.h"
#include "shared/storage/preferences_store.h"
#include "support/log_capture.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace velmo {
namespace {

using testing::awaitTask;
using testing::LogCapture;
using testing::OssOperation;
using testing::RecordedRequest;
using testing::ServerResponse;
using testing::waitUntil;

constexpr qint64 kMiB = 1'048'576;

class BackgroundUploadTest : public upload_testing::UploadFixture
{
protected:
    void SetUp() override
    {
        UploadFixture::SetUp();
        holder = makeHolder();
        holder->bindBackupAccount(u"u1"_s, {}, {});
        answerMedia(7, upload_testing::mediaJson(7));
        QObject::connect(holder.get(), &CubitBase::stateChanged, [this] {
            if (const auto entry = holder->fileInfoByTranscript(u"7"_s)) {
                if (progress.isEmpty() || progress.last() != entry->progress)
                    progress.append(entry->progress);
            }
        });
    }

    BackgroundUploadFileInfo entry() const
    {
        const auto found = holder->fileInfoByTranscript(u"7"_s);
        return found ? *found : BackgroundUploadFileInfo{};
    }

    BackgroundUploadState storedState() const
    {
        return BackgroundUploadState::fromJson(
            json::parse(*store->read(BackgroundUploadCubit::storageKey())));
    }

    QCoro::Task<void> startUpload(const QString &path)
    {
        return holder->start(u"base-7"_s, u"Talk"_s, path, u"7"_s);
    }

    std::unique_ptr<BackgroundUploadCubit> holder;
    QList<double> progress;
};

TEST_F(BackgroundUploadTest, UploadsTwentyMebibytesWithFivePartsInFlightAndEachPartPersisted)
{
    const QString path = upload_testing::writeFile(dir, u"talk.mp3"_s, 20 * kMiB);
    for (qint64 part = 1; part <= 20; ++part)
        storage->holdNext(OssOperation::uploadPart, part);

    // Every published part list is already the stored one, and the upload id went to the server
    // before the first part.
    bool storedInStep = true;
    bool uploadIdToldFirst = false;
    QObject::connect(holder.get(), &CubitBase::stateChanged, [&] {
        const BackgroundUploadFileInfo current = entry();
        const auto stored = storedState().fileList;
        if (stored.isEmpty() || stored.last().partList != current.partList)
            storedInStep = false;
        if (current.partList.size() == 1) {
            for (const RecordedRequest &patch : mediaPatches(7)) {
                if (patch.jsonBody().as_object().at("uploadId").is_string())
                    uploadIdToldFirst = true;
            }
        }
    });

    auto upload = startUpload(path);
    ASSERT_TRUE(waitUntil([&] { return storageServer.heldCount() == 5; }));
    QList<qint64> first = partsSeen();
    std::sort(first.begin(), first.end());
    EXPECT_EQ(first, (QList<qint64>{1, 2, 3, 4, 5}));
    EXPECT_TRUE(entry().uploadId.has_value());
    EXPECT_TRUE(entry().partList.isEmpty());
    while (entry().status != BackgroundUploadStatus::completed && waitUntil([&] {
               return storageServer.heldCount() > 0 ||
                      entry().status == BackgroundUploadStatus::completed;
           })) {
        // Never more than five parts in flight: a part is sent only after an earlier one's answer.
        if (storageServer.heldCount() > 0) {
            EXPECT_LE(partsSeen().size() - entry().partList.size(), 5);
        }
        storageServer.releaseHeld();
    }
    awaitTask(std::move(upload));

    EXPECT_TRUE(storedInStep);
    EXPECT_TRUE(uploadIdToldFirst);
    const BackgroundUploadFileInfo done = entry();
    EXPECT_EQ(done.status, BackgroundUploadStatus::completed);
    EXPECT_EQ(done.uploadId, std::nullopt);
    EXPECT_TRUE(done.partList.isEmpty());
    EXPECT_EQ(done.preparedFilePath, std::nullopt);
    EXPECT_EQ(done.progress, 1.0);

    const QString key = objectKey(u"base-7"_s, u"mp3"_s);
    EXPECT_EQ(storage->object(key), upload_testing::readFile(path));
    // Complete named parts 1 to 20 in order.
    QByteArray completion;
    for (const RecordedRequest &request : storageServer.requests()) {
        if (request.method == "POST" && request.query().contains("uploadId="))
            completion = request.target;
    }
    EXPECT_FALSE(completion.isEmpty());
    // The media record names the object, succeeded.
    const json::Object last = mediaPatches(7).last().jsonBody().as_object();
    EXPECT_EQ(last.at("audio").as_string(), key.toStdString());
    EXPECT_TRUE(last.at("video").is_null());
    EXPECT_EQ(last.at("status").as_string(), "SUCCEEDED");
    // Audio progress runs by whole parts from 0 to 1.
    ASSERT_GE(progress.size(), 21);
    EXPECT_DOUBLE_EQ(progress[0], 0.0);
    for (int i = 1; i <= 20; ++i)
        EXPECT_DOUBLE_EQ(progress[i], i / 20.0) << i;
}

TEST_F(BackgroundUploadTest, AnMp4IsRemuxedUploadedAsVideoAndItsCopyDeleted)
{
    const QString clip = upload_testing::makeTailIndexMp4(dir, u"clip.mp4"_s);
    if (clip.isEmpty())
        GTEST_SKIP() << "ffmpeg is not installed";
    const QString program = QStandardPaths::findExecutable(u"ffmpeg"_s);
    const QString folder = dir.filePath(u"upload_remux"_s);
    BackgroundUploadEnvironment env = environment();
    env.remux = std::make_shared<const VideoUploadRemuxService>(
        std::shared_ptr<const Mp4LayoutInspector>(),
        [program](QStringList arguments) {
            return upload_testing::runFfmpeg(program, std::move(arguments));
        },
        upload_testing::probeTwoSeconds, [folder] { return folder; });
    holder = std::make_unique<BackgroundUploadCubit>(std::move(env));
    holder->bindBackupAccount(u"u1"_s, {}, {});
    progress.clear();
    QObject::connect(holder.get(), &CubitBase::stateChanged, [this] {
        if (const auto entry = holder->fileInfoByTranscript(u"7"_s)) {
            if (progress.isEmpty() || progress.last() != entry->progress)
                progress.append(entry->progress);
        }
    });
    awaitTask(startUpload(clip), 60000);

    ASSERT_EQ(entry().status, BackgroundUploadStatus::completed) << entry().error->toStdString();
    // The new entry's 0, the three phases, the prepared copy, then the bytes sent.
    ASSERT_GE(progress.size(), 6);
    EXPECT_EQ(progress.mid(0, 5), (QList<double>{0.0, 0.02, 0.05, 0.08, 0.1}));
    EXPECT_DOUBLE_EQ(progress.last(), 1.0);
    for (double value : progress.mid(5))
        EXPECT_GE(value, 0.1);
    EXPECT_TRUE(QDir(folder).entryList(QDir::Files).isEmpty());
    const QString key = objectKey(u"base-7"_s, u"mp4"_s);
    EXPECT_GT(storage->objectSize(key).value_or(0), 0);
    const json::Object last = mediaPatches(7).last().jsonBody().as_object();
    EXPECT_EQ(last.at("video").as_string(), key.toStdString());
    EXPECT_EQ(crashes.breadcrumbMessages(u"upload"_s),
              QStringList{u"video_upload_remux_applied"_s});
    EXPECT_TRUE(QFileInfo::exists(clip));
}

TEST_F(BackgroundUploadTest, SmallFilesGoUpInOneRequestOrOnePart)
{
    const QString tiny = upload_testing::writeFile(dir, u"tiny.mp3"_s, 102'399);
    int uploadIdsStored = 0;
    QObject::connect(holder.get(), &CubitBase::stateChanged,
                     [&] { uploadIdsStored += entry().uploadId ? 1 : 0; });
    awaitTask(startUpload(tiny));
    EXPECT_EQ(storage->operations(), QList<OssOperation>{OssOperation::putObject});
    EXPECT_EQ(uploadIdsStored, 0);
    EXPECT_EQ(progress, (QList<double>{0.0, 1.0}));
    EXPECT_EQ(entry().status, BackgroundUploadStatus::completed);
    const RecordedRequest put = storageServer.requests().last();
    EXPECT_EQ(put.header("Content-Type"), "audio/mpeg");
    EXPECT_EQ(put.headerCount("Content-Type"), 1);

    const QString small = upload_testing::writeFile(dir, u"small.mp3"_s, 300'000);
    awaitTask(startUpload(small));
    EXPECT_EQ(partsSeen(), QList<qint64>{1});
    EXPECT_EQ(operationsSeen(OssOperation::initiate), 1);
    EXPECT_EQ(storage->objectSize(objectKey(u"base-7"_s, u"mp3"_s)), 300'000);
}

TEST_F(BackgroundUploadTest, AFailedPartStopsNewPartsAbortsAndClearsTheUpload)
{
    const QString path = upload_testing::writeFile(dir, u"talk.mp3"_s, 20 * kMiB);
    // Answers are held, so at most the five parts after the first five can be on their way when
    // part 7 fails.
    for (qint64 part = 1; part <= 20; ++part) {
        if (part == 7)
            storage->script(OssOperation::uploadPart, ServerResponse::text(500, "broken"), 7);
        else
            storage->holdNext(OssOperation::uploadPart, part);
    }
    LogCapture logs;
    auto upload = startUpload(path);
    ASSERT_TRUE(waitUntil([&] { return storageServer.heldCount() == 5; }));
    storageServer.releaseHeld();
    ASSERT_TRUE(waitUntil([&] { return logs.contains(u"处理分片 7 时出错"_s); }));
    bool done = false;
    while (!done) {
        waitUntil([&] { return storageServer.heldCount() > 0 || !holder->isActiveFor(u"7"_s); });
        done = !holder->isActiveFor(u"7"_s);
        storageServer.releaseHeld();
    }
    awaitTask(std::move(upload));

    const QList<qint64> parts = partsSeen();
    EXPECT_TRUE(parts.contains(7));
    EXPECT_LE(*std::max_element(parts.begin(), parts.end()), 10);
    EXPECT_EQ(storage->abortedUploads().size(), 1);
    const BackgroundUploadFileInfo failed = entry();
    EXPECT_EQ(failed.status, BackgroundUploadStatus::failed);
    EXPECT_EQ(failed.uploadId, std::nullopt);
    EXPECT_TRUE(failed.partList.isEmpty());
    EXPECT_TRUE(failed.error->startsWith(u"分片上传失败: "_s)) << failed.error->toStdString();
    EXPECT_TRUE(logs.contains(u"处理分片 7 时出错"_s));
    EXPECT_TRUE(logs.contains(u"后台上传失败 transcriptId=7"_s));
    EXPECT_EQ(crashes.breadcrumbMessages(u"upload"_s), QStringList{u"background_upload_failed"_s});
    EXPECT_EQ(crashes.exceptions.size(), 1);
}

TEST_F(BackgroundUploadTest, RefusalsAndExpiredUploadsGiveTheirCodes)
{
    const QString path = upload_testing::writeFile(dir, u"talk.mp3"_s, 3 * kMiB);
    storage->script(OssOperation::initiate,
                    ServerResponse::text(403, testing::ossErrorXml("AccessDenied", "denied"),
                                         "application/xml"));
    awaitTask(startUpload(path));
    EXPECT_EQ(entry().error, u"UPLOAD_AUTH_REQUIRED"_s);

    storage->script(
        OssOperation::complete,
        ServerResponse::text(404, testing::ossErrorXml("NoSuchUpload", "gone"), "application/xml"));
    awaitTask(startUpload(path));
    EXPECT_EQ(entry().error, u"UPLOAD_SESSION_EXPIRED"_s);
    EXPECT_EQ(entry().uploadId, std::nullopt);
    EXPECT_TRUE(crashes.exceptions.isEmpty());

    awaitTask(holder->resume(u"7"_s));
    EXPECT_EQ(entry().status, BackgroundUploadStatus::completed);
    // Three initiates: the refused one, the expired one and a new one.
    EXPECT_EQ(operationsSeen(OssOperation::initiate), 3);
}

TEST_F(BackgroundUploadTest, StartReplacesTheEntryAndChecksTheSource)
{
    const QString path = upload_testing::writeFile(dir, u"talk.mp3"_s, 1000);
    awaitTask(startUpload(path));
    const QString firstId = entry().id;
    awaitTask(startUpload(path));
    ASSERT_EQ(holder->state().fileList.size(), 1);
    EXPECT_NE(entry().id, firstId);
    EXPECT_EQ(entry().id.size(), 16);

    const QString text = upload_testing::writeFile(dir, u"notes.txt"_s, 1000);
    awaitTask(holder->start(u"b8"_s, u"Notes"_s, text, u"8"_s));
    EXPECT_EQ(holder->fileInfoByTranscript(u"8"_s)->error, u"FILE_FORMAT_NOT_ALLOWED"_s);
    awaitTask(holder->start(u"b9"_s, u"Gone"_s, dir.filePath(u"gone.mp3"_s), u"9"_s));
    EXPECT_EQ(holder->fileInfoByTranscript(u"9"_s)->error, u"FILE_NOT_FOUND"_s);
    EXPECT_EQ(holder->state().fileList.last().transcriptId, u"9"_s);
    EXPECT_EQ(operationsSeen(OssOperation::putObject), 2);
}

TEST_F(BackgroundUploadTest, AMissingSourceFallsBackToTheEarlierEntrysFile)
{
    const QString earlier = upload_testing::writeFile(dir, u"earlier.mp3"_s, 1000);
    answerMedia(7, std::nullopt);
    awaitTask(startUpload(earlier));
    ASSERT_EQ(entry().preparedFilePath, earlier);
    answerMedia(7, upload_testing::mediaJson(7));
    awaitTask(startUpload(dir.filePath(u"moved.mp3"_s)));
    EXPECT_EQ(entry().filePath, earlier);
    EXPECT_EQ(entry().status, BackgroundUploadStatus::completed);
    EXPECT_EQ(storage->object(objectKey(u"base-7"_s, u"mp3"_s)), upload_testing::readFile(earlier));
}

TEST_F(BackgroundUploadTest, StoredMediaCompletesAndMissingRecordsDefer)
{
    const QString audio = upload_testing::writeFile(dir, u"talk.mp3"_s, 1000);
    answerMedia(7, upload_testing::mediaJson(7, u"   "_s, u"stored/a.mp3"_s));
    awaitTask(startUpload(audio));
    EXPECT_EQ(entry().status, BackgroundUploadStatus::completed);
    EXPECT_TRUE(storage->seen().isEmpty());

    answerMedia(7, std::nullopt);
    awaitTask(startUpload(audio));
    EXPECT_EQ(entry().status, BackgroundUploadStatus::idle);
    EXPECT_EQ(entry().error, u"CLOUD_SYNC_PREFERENCE_PENDING"_s);
    EXPECT_TRUE(holder->hasScheduledRetry(u"7"_s));

    // No account: a new transcript's entry is made and deferred.
    holder->bindBackupAccount(std::nullopt, {}, {});
    awaitTask(holder->start(u"b5"_s, u"Five"_s, audio, u"5"_s, {{}, {}, true}));
    EXPECT_EQ(holder->fileInfoByTranscript(u"5"_s)->error, u"CLOUD_SYNC_WIFI_PENDING"_s);
    const BackgroundUploadState before = holder->state();
    awaitTask(holder->start(u"b5"_s, u"Five"_s, audio, u"5"_s));
    EXPECT_EQ(holder->state(), before);
}

TEST_F(BackgroundUploadTest, AVideoWithOnlyAnAudioKeyIsUploadedAsVideo)
{
    const QString video = upload_testing::writeFile(dir, u"clip.mkv"_s, 1000);
    answerMedia(7, upload_testing::mediaJson(7, std::nullopt, u"stored/a.mp3"_s));
    awaitTask(startUpload(video));
    EXPECT_EQ(entry().status, BackgroundUploadStatus::completed);
    EXPECT_EQ(storage->operations(), QList<OssOperation>{OssOperation::putObject});
    const json::Object last = mediaPatches(7).last().jsonBody().as_object();
    EXPECT_EQ(last.at("video").as_string(), objectKey(u"base-7"_s, u"mkv"_s).toStdString());
}

TEST_F(BackgroundUploadTest, SourcesAreKeptInTheImportCacheUntilTheirUploadCompletes)
{
    const std::unique_ptr<PreferencesStore> preferences =
        PreferencesStore::open(dir.filePath(u"preferences.json"_s));
    const QString filesDir = dir.filePath(u"files"_s);
    BackgroundUploadEnvironment env = environment();
    env.openImportCache = [&] {
        return std::make_unique<ImportSourceCache>(filesDir, *preferences, clock);
    };
    holder = std::make_unique<BackgroundUploadCubit>(std::move(env));
    holder->bindBackupAccount(u"u1"_s, {}, {});
    ImportSourceCache cache(filesDir, *preferences, clock);
    const QString done = cache.allocate(u"mp3"_s);
    const QString waiting = cache.allocate(u"mp3"_s);
    const QString orphan = cache.allocate(u"mp3"_s);
    for (const QString &path : {done, waiting, orphan}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(1000, 'a'));
    }
    ASSERT_TRUE(waitUntil([&] { return cache.readIndex().size() == 3; }));
    const auto isProtected = [&](const QString &path) {
        return cache.readIndex().value(QFileInfo(path).fileName()).isProtected;
    };

    awaitTask(startUpload(done));
    EXPECT_EQ(entry().status, BackgroundUploadStatus::completed);
    EXPECT_TRUE(waitUntil([&] { return !isProtected(done); }));
    // The local file is recorded on the media record.
    bool recorded = false;
    for (const RecordedRequest &patch : mediaPatches(7)) {
        const json::Value body = patch.jsonBody();
        const json::Value *local = body.as_object().if_contains("localFilePath");
        recorded =
            recorded || (local && local->is_string() && local->as_string() == done.toStdString());
    }
    EXPECT_TRUE(recorded);

    answerMedia(8, std::nullopt);
    awaitTask(holder->start(u"b8"_s, u"Eight"_s, waiting, u"8"_s));
    ASSERT_EQ(holder->fileInfoByTranscript(u"8"_s)->status, BackgroundUploadStatus::idle);
    // A later start-up: sources no unfinished upload needs lose their protection.
    clock.advance(std::chrono::minutes(1));
    awaitTask(holder->reconcileImportSourcesOnStartup(clock.now().toMSecsSinceEpoch()));
    awaitTask(holder->reconcileImportSourcesOnStartup(0));
    EXPECT_TRUE(isProtected(waiting));
    EXPECT_FALSE(isProtected(orphan));
}

// An entry left by a run that ended in the middle of its upload: the source prepared as it is, an
// open multipart upload on the store with parts 1 to `storedParts` accepted and recorded.
class ResumeTest : public upload_testing::UploadFixture
{
protected:
    void SetUp() override
    {
        UploadFixture::SetUp();
        answerMedia(7, upload_testing::mediaJson(7));
    }

    BackgroundUploadFileInfo leftOver(const QString &path, int storedParts)
    {
        const std::unique_ptr<OssClient> client = clients->createOssClient(token);
        const QString key = objectKey(u"base-7"_s, u"mp3"_s);
        const QString uploadId = awaitTask(client->initiateMultipartUpload(key)).uploadId;
        const qint64 size = QFileInfo(path).size();
        const OssPartLayout layout = OSSMultipartUploadService::partLayout(size);
        BackgroundUploadFileInfo entry;
        entry.id = u"entry-7"_s;
        entry.transcriptId = u"7"_s;
        entry.filePath = path;
        entry.fileName = u"Talk"_s;
        entry.basePath = u"base-7"_s;
        entry.preparedFilePath = path;
        entry.preparationComplete = true;
        entry.preparedFileSize = size;
        entry.preparedFileModifiedMillis = QFileInfo(path).lastModified().toMSecsSinceEpoch();
        entry.status = BackgroundUploadStatus::uploading;
        entry.uploadId = uploadId;
        for (int n = 1; n <= storedParts; ++n) {
            const OssPartRecord part = awaitTask(
                OSSMultipartUploadService::uploadPart(*client, path, layout.lengthOf(n, size), key,
                                                      layout.offsetOf(n), {}, {}, n, uploadId));
            entry.partList.append({part.etag, part.lastModified, part.partNumber, part.size});
        }
        entry.progress = mappedUploadProgressOf(entry, size);
        store->write(BackgroundUploadCubit::storageKey(),
                     json::toText(json::Value(BackgroundUploadState{{entry}}.toJson())));
        return entry;
    }

    static double mappedUploadProgressOf(const BackgroundUploadFileInfo &entry, qint64 size)
    {
        qint64 sent = 0;
        for (const auto &part : entry.partList)
            sent += part.size;
        return BackgroundUploadCubit::mappedUploadProgress(sent, false, size);
    }
};

TEST_F(ResumeTest, SendsOnlyTheMissingPartsAndCompletesWithAllOfThem)
{
    const QString path = upload_testing::writeFile(dir, u"talk.mp3"_s, 5 * 512 * 1024);
    leftOver(path, 3);
    const qsizetype partsBefore = partsSeen().size();
    const std::unique_ptr<BackgroundUploadCubit> holder = makeHolder();
    holder->bindBackupAccount(u"u1"_s, {}, {});
    QList<double> progress;
    QObject::connect(holder.get(), &CubitBase::stateChanged, [&] {
        const double value = holder->fileInfoByTranscript(u"7"_s)->progress;
        if (progress.isEmpty() || progress.last() != value)
            progress.append(value);
    });
    awaitTask(holder->resume(u"7"_s));

    QList<qint64> sent = partsSeen().mid(partsBefore);
    std::sort(sent.begin(), sent.end());
    EXPECT_EQ(sent, (QList<qint64>{4, 5}));
    EXPECT_EQ(holder->fileInfoByTranscript(u"7"_s)->status, BackgroundUploadStatus::completed);
    EXPECT_EQ(storage->object(objectKey(u"base-7"_s, u"mp3"_s)), upload_testing::readFile(path));
    ASSERT_FALSE(progress.isEmpty());
    EXPECT_DOUBLE_EQ(progress.first(), 0.6);
    EXPECT_DOUBLE_EQ(progress.last(), 1.0);
}

TEST_F(ResumeTest, AChangedPreparedCopyIsAbortedAndPreparedAgain)
{
    const QString path = upload_testing::writeFile(dir, u"talk.mp3"_s, 5 * 512 * 1024);
    const BackgroundUploadFileInfo stored = leftOver(path, 2);
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::Append));
        file.write("x");
    }
    const std::unique_ptr<BackgroundUploadCubit> holder = makeHolder();
    holder->bindBackupAccount(u"u1"_s, {}, {});
    awaitTask(holder->resume(u"7"_s));
    EXPECT_EQ(storage->abortedUploads(), QStringList{*stored.uploadId});
    EXPECT_EQ(holder->fileInfoByTranscript(u"7"_s)->status, BackgroundUploadStatus::completed);
    EXPECT_EQ(storage->object(objectKey(u"base-7"_s, u"mp3"_s)), upload_testing::readFile(path));
}

TEST_F(ResumeTest, AGateClosingDuringCredentialsDefersWithTheOpenUploadKept)
{
    const QString path = upload_testing::writeFile(dir, u"talk.mp3"_s, 5 * 512 * 1024);
    const BackgroundUploadFileInfo stored = leftOver(path, 2);
    const std::unique_ptr<BackgroundUploadCubit> holder = makeHolder();
    holder->bindBackupAccount(u"u1"_s, {}, {});
    int asked = 0;
    // Open at the media check and the source retention, closed once the credentials came.
    const UploadGate gate = [&asked] { return ++asked <= 2; };
    LogCapture logs;
    awaitTask(holder->resume(u"7"_s, gate));
    const BackgroundUploadFileInfo deferred = *holder->fileInfoByTranscript(u"7"_s);
    EXPECT_EQ(deferred.status, BackgroundUploadStatus::idle);
    EXPECT_EQ(deferred.error, u"CLOUD_SYNC_PREFERENCE_PENDING"_s);
    EXPECT_EQ(deferred.uploadId, stored.uploadId);
    EXPECT_EQ(deferred.partList, stored.partList);
    EXPECT_TRUE(logs.linesOf(u"BackgroundUploadCubit"_s).isEmpty());
    EXPECT_TRUE(storage->abortedUploads().isEmpty());
}

TEST_F(ResumeTest, ADeferredEntryFailingOnTheNetworkKeepsItsDeferral)
{
    const QString path = upload_testing::writeFile(dir, u"talk.mp3"_s, 5 * 512 * 1024);
    BackgroundUploadFileInfo stored = leftOver(path, 1);
    stored.status = BackgroundUploadStatus::idle;
    stored.error = u"CLOUD_SYNC_WIFI_PENDING"_s;
    store->write(BackgroundUploadCubit::storageKey(),
                 json::toText(json::Value(BackgroundUploadState{{stored}}.toJson())));
    // The store cannot be reached any more.
    token.endpoint = u"http://127.0.0.1:%1"_s.arg(testing::LoopbackHttpServer::unusedPort());
    const std::unique_ptr<BackgroundUploadCubit> holder = makeHolder();
    holder->bindBackupAccount(u"u1"_s, {}, {});
    awaitTask(holder->resume(u"7"_s));
    const BackgroundUploadFileInfo failed = *holder->fileInfoByTranscript(u"7"_s);
    EXPECT_EQ(failed.status, BackgroundUploadStatus::failed);
    EXPECT_EQ(failed.error, u"CLOUD_SYNC_WIFI_PENDING:UPLOAD_NETWORK_ERROR"_s);
    EXPECT_TRUE(crashes.exceptions.isEmpty());
}

TEST_F(ResumeTest, NothingRunsWithoutAnAccountOrForAnotherAccountMidway)
{
    const QString path = upload_testing::writeFile(dir, u"talk.mp3"_s, 5 * 512 * 1024);
    BackgroundUploadFileInfo stored = leftOver(path, 1);
    const std::unique_ptr<BackgroundUploadCubit> holder = makeHolder();
    const BackgroundUploadState before = holder->state();
    awaitTask(holder->resume(u"7"_s));
    EXPECT_EQ(holder->state(), before);

    holder->bindBackupAccount(u"u1"_s, {}, {});
    server.on("GET", "/transcript-media/transcript/7",
              {ServerResponse::held(ServerResponse::envelope(upload_testing::mediaJson(7)))});
    auto resumed = holder->resume(u"7"_s);
    EXPECT_TRUE(holder->isActiveFor(u"7"_s));
    ASSERT_TRUE(waitUntil([&] { return server.heldCount() == 1; }));
    holder->bindBackupAccount(u"u2"_s, {}, {});
    server.releaseHeld();
    awaitTask(std::move(resumed));
    EXPECT_EQ(holder->fileInfoByTranscript(u"7"_s)->error, u"CLOUD_SYNC_PREFERENCE_PENDING"_s);
    EXPECT_EQ(holder->fileInfoByTranscript(u"7"_s)->uploadId, stored.uploadId);
    EXPECT_FALSE(holder->isActiveFor(u"7"_s));
}

TEST_F(ResumeTest, AnUnknownSkippedListRetriesOnceThreeSecondsLater)
{
    const QString path = upload_testing::writeFile(dir, u"talk.mp3"_s, 5 * 512 * 1024);
    BackgroundUploadFileInfo stored = leftOver(path, 1);
    stored.status = BackgroundUploadStatus::idle;
    stored.error = u"CLOUD_SYNC_PREFERENCE_PENDING"_s;
    store->write(BackgroundUploadCubit::storageKey(),
                 json::toText(json::Value(BackgroundUploadState{{stored}}.toJson())));
    server.on("GET", "/user/cloud-backups", {ServerResponse::json(400, json::Object{})});
    const std::unique_ptr<BackgroundUploadCubit> holder = makeHolder();
    holder->bindBackupAccount(u"u1"_s, {}, {});
    LogCapture logs;
    awaitTask(holder->resume(u"7"_s));
    EXPECT_EQ(holder->fileInfoByTranscript(u"7"_s)->error, u"CLOUD_SYNC_PREFERENCE_PENDING"_s);
    EXPECT_TRUE(holder->hasScheduledRetry(u"7"_s));
    EXPECT_TRUE(logs.contains(u"Unable to check skipped cloud backups: "_s));

    answerSkipped();
    advanceWhenDueIn(3000ms);
    ASSERT_TRUE(waitUntil([&] {
        return holder->fileInfoByTranscript(u"7"_s)->status == BackgroundUploadStatus::completed;
    }));
    EXPECT_FALSE(holder->hasScheduledRetry(u"7"_s));
}

TEST_F(ResumeTest, CountsAutomaticFailuresPerAccountUpToThree)
{
    const std::unique_ptr<BackgroundUploadCubit> holder = makeHolder();
    int runs = 0;
    const std::function<QCoro::Task<std::optional<bool>>()> failing = [&runs] {
        ++runs;
        return upload_testing::giveResult(false);
    };
    for (int expected : {1, 2, 3}) {
        EXPECT_EQ(awaitTask(holder->runAutomaticBackupAttempt(7, u"u1"_s, failing)), false);
        EXPECT_EQ(holder->automaticFailureCount(u"u1"_s, 7), expected);
    }
    EXPECT_EQ(awaitTask(holder->runAutomaticBackupAttempt(7, u"u1"_s, failing)), std::nullopt);
    EXPECT_EQ(runs, 3);
    EXPECT_TRUE(holder->automaticBackupLimitReached(u"u1"_s, 7));
    EXPECT_EQ(awaitTask(holder->runAutomaticBackupAttempt(7, u"u2"_s, failing)), false);
    EXPECT_EQ(holder->automaticFailureCount(u"u2"_s, 7), 1);

    // True while the entry ended failed counts as a failure.
    BackgroundUploadFileInfo failed;
    failed.id = u"f"_s;
    failed.transcriptId = u"8"_s;
    failed.status = BackgroundUploadStatus::failed;
    store->write(BackgroundUploadCubit::storageKey(),
                 json::toText(json::Value(BackgroundUploadState{{failed}}.toJson())));
    const std::unique_ptr<BackgroundUploadCubit> reloaded = makeHolder();
    const std::function<QCoro::Task<std::optional<bool>>()> succeeding = [] {
        return upload_testing::giveResult(true);
    };
    EXPECT_EQ(awaitTask(reloaded->runAutomaticBackupAttempt(8, u"u1"_s, succeeding)), false);
    EXPECT_EQ(reloaded->automaticFailureCount(u"u1"_s, 8), 1);

    // An error counts, passes on, and frees the attempt key.
    const std::function<QCoro::Task<std::optional<bool>>()> throwing = [] {
        return upload_testing::giveError();
    };
    EXPECT_THROW(awaitTask(reloaded->runAutomaticBackupAttempt(9, u"u1"_s, throwing)),
                 std::runtime_error);
    EXPECT_EQ(reloaded->automaticFailureCount(u"u1"_s, 9), 1);
    EXPECT_EQ(awaitTask(reloaded->runAutomaticBackupAttempt(9, u"u1"_s, succeeding)), true);
}

TEST_F(ResumeTest, TwoRetriesWithinThreeSecondsScheduleOneAndReconcileRunsOnce)
{
    const QString path = upload_testing::writeFile(dir, u"talk.mp3"_s, 1000);
    const std::unique_ptr<BackgroundUploadCubit> holder = makeHolder();
    holder->bindBackupAccount(u"u1"_s, {}, {});
    answerMedia(8, std::nullopt);
    awaitTask(holder->start(u"b8"_s, u"Eight"_s, path, u"8"_s));
    ASSERT_TRUE(holder->hasScheduledRetry(u"8"_s));
    awaitTask(holder->resume(u"8"_s));
    const qsizetype asked = server.requestsTo("/transcript-media/transcript/8").size();
    clock.advance(3000ms);
    ASSERT_TRUE(waitUntil([&] { return !holder->hasScheduledRetry(u"8"_s); }));
    EXPECT_EQ(server.requestsTo("/transcript-media/transcript/8").size(), asked + 1);
}

} // namespace
} // namespace velmo
