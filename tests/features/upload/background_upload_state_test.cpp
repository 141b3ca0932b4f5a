// The upload queue's records: the JSON written and read back, its defaults and damage, equality
// and the text forms; the failure codes of errors.

#include "upload_test_support.h"

#include "core/services/video_upload_remux_service.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace velmo {
namespace {

using velmo::testing::LogCapture;

BackgroundUploadFileInfo sampleEntry(const QString &id, const QString &transcriptId)
{
    BackgroundUploadFileInfo entry;
    entry.id = id;
    entry.transcriptId = transcriptId;
    entry.filePath = u"/media/talk.mp3"_s;
    entry.fileName = u"Talk"_s;
    entry.basePath = u"base-1"_s;
    return entry;
}

TEST(BackgroundUploadState, WritesEveryKeyWithNullsAndReadsBackEqual)
{
    EXPECT_EQ(json::toText(json::Value(BackgroundUploadState{}.toJson())), "{\"fileList\":[]}");

    const BackgroundUploadFileInfo bare = sampleEntry(u"a"_s, u"7"_s);
    const json::Object written = bare.toJson();
    const QStringList keys{u"id"_s,
                           u"transcriptId"_s,
                           u"filePath"_s,
                           u"fileName"_s,
                           u"basePath"_s,
                           u"preparedFilePath"_s,
                           u"preparationComplete"_s,
                           u"ownsPreparedFile"_s,
                           u"preparedFileSize"_s,
                           u"preparedFileModifiedMillis"_s,
                           u"status"_s,
                           u"progress"_s,
                           u"uploadId"_s,
                           u"partList"_s,
                           u"error"_s};
    ASSERT_EQ(written.size(), static_cast<std::size_t>(keys.size()));
    for (const QString &key : keys)
        EXPECT_TRUE(written.contains(key.toStdString())) << key.toStdString();
    for (const char *key : {"preparedFilePath", "preparedFileSize", "preparedFileModifiedMillis",
                            "uploadId", "error"})
        EXPECT_TRUE(written.at(key).is_null()) << key;
    EXPECT_TRUE(written.at("partList").as_array().empty());
    EXPECT_TRUE(written.at("progress").is_double());
    EXPECT_EQ(written.at("status").as_string(), "idle");
    EXPECT_EQ(BackgroundUploadFileInfo::fromJson(json::Value(written)), bare);

    BackgroundUploadFileInfo full = bare;
    full.preparedFilePath = u"/cache/x.mp4"_s;
    full.preparationComplete = true;
    full.ownsPreparedFile = true;
    full.preparedFileSize = 1234;
    full.preparedFileModifiedMillis = 1767603600123;
    full.status = BackgroundUploadStatus::failed;
    full.progress = 0.55;
    full.uploadId = u"UP1"_s;
    full.partList = {{u"e1"_s, u"2026-01-05T09:00:00.000Z"_s, 1, 524288}};
    full.error = u"CLOUD_SYNC_WIFI_PENDING:UPLOAD_NETWORK_ERROR"_s;
    const BackgroundUploadState state{{bare, full}};
    EXPECT_EQ(
        BackgroundUploadState::fromJson(json::parse(json::toText(json::Value(state.toJson())))),
        state);
}

TEST(BackgroundUploadState, ReadsDefaultsAndTruncatesNumbers)
{
    const json::Value stored = json::parse(
        R"({"id":"a","transcriptId":"7","filePath":"/f.mp3","fileName":"F","basePath":"b",
            "preparedFileSize":1048576.0,
            "uploadId":"U","partList":[{"eTag":"e","lastModified":"t","partNumber":2.0,
            "size":1048576.0}]})");
    const BackgroundUploadFileInfo entry = BackgroundUploadFileInfo::fromJson(stored);
    EXPECT_EQ(entry.status, BackgroundUploadStatus::idle);
    EXPECT_EQ(entry.progress, 0.0);
    EXPECT_FALSE(entry.preparationComplete);
    EXPECT_FALSE(entry.ownsPreparedFile);
    EXPECT_EQ(entry.preparedFileSize, 1048576);
    ASSERT_EQ(entry.partList.size(), 1);
    EXPECT_EQ(entry.partList[0].size, 1048576);
    EXPECT_EQ(entry.partList[0].partNumber, 2);

    const BackgroundUploadFileInfo empty = BackgroundUploadFileInfo::fromJson(json::parse(
        R"({"id":"a","transcriptId":"7","filePath":"/f","fileName":"F","basePath":"b",
            "status":null,"progress":null,"partList":null,"preparationComplete":null})"));
    EXPECT_EQ(empty.status, BackgroundUploadStatus::idle);
    EXPECT_TRUE(empty.partList.isEmpty());
    EXPECT_FALSE(empty.preparationComplete);

    EXPECT_THROW(BackgroundUploadFileInfo::fromJson(json::parse(R"({"id":"a"})")), std::exception);
    EXPECT_THROW(BackgroundUploadPartInfo::fromJson(json::parse(R"({"eTag":"e"})")),
                 std::exception);
}

TEST(BackgroundUploadState, ComparesPartsInOrderAndWritesTextForms)
{
    BackgroundUploadFileInfo first = sampleEntry(u"a"_s, u"7"_s);
    BackgroundUploadFileInfo second = first;
    const BackgroundUploadPartInfo one{u"e1"_s, u"t1"_s, 1, 10};
    const BackgroundUploadPartInfo two{u"e2"_s, u"t2"_s, 2, 10};
    first.partList = {one, two};
    second.partList = {two, one};
    EXPECT_NE(first, second);
    second.partList = {one, two};
    EXPECT_EQ(first, second);
    EXPECT_EQ(qHash(first), qHash(second));

    EXPECT_EQ(toString(one),
              u"BackgroundUploadPartInfo(eTag: e1, lastModified: t1, partNumber: 1, size: 10)"_s);
    const QString text = toString(BackgroundUploadState{{first}});
    EXPECT_TRUE(text.startsWith(u"BackgroundUploadState(fileList: [BackgroundUploadFileInfo(id: a, "
                                "transcriptId: 7, filePath: /media/talk.mp3"_s))
        << text.toStdString();
    EXPECT_TRUE(text.endsWith(u"error: null)])"_s)) << text.toStdString();
}

// A stored queue with one entry the reader cannot take ("paused" is no status) keeps the others.
class StoredQueueTest : public upload_testing::UploadFixture
{};

TEST_F(StoredQueueTest, DropsAnUnreadableEntryAloneAndKeepsTheRest)
{
    BackgroundUploadFileInfo kept = sampleEntry(u"a"_s, u"7"_s);
    kept.uploadId = u"UP-7"_s;
    kept.partList = {{u"e1"_s, u"t"_s, 1, 524288}};
    const BackgroundUploadFileInfo other = sampleEntry(u"c"_s, u"9"_s);
    json::Object paused = sampleEntry(u"b"_s, u"8"_s).toJson();
    paused["status"] = "paused";
    const json::Object stored{{"fileList", json::Array{kept.toJson(), paused, other.toJson()}}};
    store->write(BackgroundUploadCubit::storageKey(), json::toText(json::Value(stored)));

    LogCapture logs;
    const std::unique_ptr<BackgroundUploadCubit> holder = makeHolder();
    EXPECT_EQ(holder->state().fileList, (QList<BackgroundUploadFileInfo>{kept, other}));
    EXPECT_EQ(logs.linesOf(u"BackgroundUploadCubit"_s).size(), 1)
        << logs.lines().join(u'\n').toStdString();
    // The store now holds what was kept.
    EXPECT_EQ(BackgroundUploadState::fromJson(
                  json::parse(*store->read(BackgroundUploadCubit::storageKey())))
                  .fileList.size(),
              2);
}

TEST_F(StoredQueueTest, AValueWithoutAReadableListGivesTheEmptyQueue)
{
    for (const QByteArray &text : {QByteArray(R"({"fileList":{"a":1}})"), QByteArray(R"({})"),
                                   QByteArray("[1,2]"), QByteArray("not json")}) {
        store->write(BackgroundUploadCubit::storageKey(), text);
        const std::unique_ptr<BackgroundUploadCubit> holder = makeHolder();
        EXPECT_TRUE(holder->state().fileList.isEmpty()) << text.toStdString();
        EXPECT_EQ(*store->read(BackgroundUploadCubit::storageKey()), "{\"fileList\":[]}");
    }
}

TEST(BackgroundUploadRules, MapsProgressDeferralCodesAndContentTypes)
{
    EXPECT_DOUBLE_EQ(BackgroundUploadCubit::mappedUploadProgress(50, true, 100), 0.55);
    EXPECT_DOUBLE_EQ(BackgroundUploadCubit::mappedUploadProgress(50, false, 100), 0.5);
    EXPECT_DOUBLE_EQ(BackgroundUploadCubit::mappedUploadProgress(50, true, 0), 0.1);
    EXPECT_DOUBLE_EQ(BackgroundUploadCubit::mappedUploadProgress(50, false, 0), 0.0);
    EXPECT_DOUBLE_EQ(BackgroundUploadCubit::mappedUploadProgress(500, false, 100), 1.0);

    EXPECT_EQ(
        BackgroundUploadCubit::underlyingError(u"CLOUD_SYNC_WIFI_PENDING:UPLOAD_NETWORK_ERROR"_s),
        u"UPLOAD_NETWORK_ERROR"_s);
    EXPECT_EQ(BackgroundUploadCubit::underlyingError(u"CLOUD_SYNC_WIFI_PENDING"_s),
              u"CLOUD_SYNC_WIFI_PENDING"_s);
    EXPECT_EQ(BackgroundUploadCubit::underlyingError(std::nullopt), std::nullopt);
    EXPECT_TRUE(upload_errors::isDeferredCode(u"CLOUD_SYNC_PREFERENCE_PENDING:X"_s));
    EXPECT_FALSE(upload_errors::isDeferredCode(u"CLOUD_SYNC_PREFERENCE_PENDINGX"_s));
    EXPECT_FALSE(upload_errors::isWifiDeferredCode(u"CLOUD_SYNC_PREFERENCE_PENDING"_s));

    UploadRequestSettings settings;
    settings.options.headers.append("Content-Type", "text/plain");
    settings.options.headers.append("x-oss-meta-a", "1");
    const UploadRequestSettings typed =
        BackgroundUploadCubit::withMediaContentType(settings, u"/m/a.mp4"_s);
    EXPECT_EQ(typed.options.headers.lines(),
              (QList<std::pair<QByteArray, QByteArray>>{{"x-oss-meta-a", "1"},
                                                        {"content-type", "video/mp4"}}));
    EXPECT_EQ(BackgroundUploadCubit::withMediaContentType(settings, u"/m/a.xyz"_s)
                  .options.headers.lines(),
              settings.options.headers.lines());

    BackgroundUploadFileInfo entry = sampleEntry(u"a"_s, u"7"_s);
    EXPECT_EQ(backgroundUploadResumeAction(entry, true),
              BackgroundUploadResumeAction::restartPreparation);
    entry.preparationComplete = true;
    EXPECT_EQ(backgroundUploadResumeAction(entry, false),
              BackgroundUploadResumeAction::restartPreparation);
    EXPECT_EQ(backgroundUploadResumeAction(entry, true),
              BackgroundUploadResumeAction::startPreparedUpload);
    entry.uploadId = u"U"_s;
    EXPECT_EQ(backgroundUploadResumeAction(entry, true),
              BackgroundUploadResumeAction::resumePreparedMultipart);
}

HttpException transportFailure(TransportErrorKind kind, std::optional<int> status = std::nullopt)
{
    TransportError error;
    error.kind = kind;
    error.statusCode = status;
    error.message = u"failure"_s;
    return HttpException(error);
}

TEST(BackgroundUploadErrors, GiveStableCodesAndChooseWhatIsReported)
{
    const auto wrapped = [](std::exception_ptr inner) {
        return std::make_exception_ptr(OssClientException(
            OssErrorKind::unknown, u"分片上传失败: x"_s, std::nullopt, std::nullopt, inner));
    };
    const QString text64(64, u'a');
    const struct
    {
        const char *name;
        std::exception_ptr error;
        QString code;
        bool reported;
    } cases[] = {
        {"wrapped connection time-out",
         wrapped(std::make_exception_ptr(transportFailure(TransportErrorKind::connectionTimeout))),
         u"UPLOAD_NETWORK_ERROR"_s, false},
        {"403 request",
         std::make_exception_ptr(transportFailure(TransportErrorKind::badResponse, 403)),
         u"UPLOAD_AUTH_REQUIRED"_s, false},
        {"storage access denied",
         std::make_exception_ptr(OssClientException(OssErrorKind::accessDenied, u"denied"_s)),
         u"UPLOAD_AUTH_REQUIRED"_s, false},
        {"storage not found",
         std::make_exception_ptr(OssClientException(OssErrorKind::notFound, u"NoSuchUpload"_s)),
         u"UPLOAD_SESSION_EXPIRED"_s, false},
        {"text 404", std::make_exception_ptr(std::runtime_error("status code of 404")),
         u"UPLOAD_SESSION_EXPIRED"_s, false},
        {"500 answer",
         std::make_exception_ptr(transportFailure(TransportErrorKind::badResponse, 500)),
         u"服务器错误 (500)"_s, true},
        {"cancelled", std::make_exception_ptr(transportFailure(TransportErrorKind::cancel)),
         u"请求已取消"_s, false},
        {"remux", std::make_exception_ptr(VideoUploadRemuxException(u"VIDEO_REMUX_NO_SPACE"_s)),
         u"VIDEO_REMUX_NO_SPACE"_s, false},
        {"source", std::make_exception_ptr(CloudBackupSourceUnavailable()), u"SOURCE_UNAVAILABLE"_s,
         false},
        {"path access", std::make_exception_ptr(PathAccessException(u"no"_s, u"/x"_s)),
         u"FILE_INACCESSIBLE"_s, false},
        {"permission denied",
         std::make_exception_ptr(
             FileOperationException(u"open failed"_s, u"/x"_s, u"Permission denied"_s)),
         u"FILE_INACCESSIBLE"_s, false},
        {"other file error",
         std::make_exception_ptr(
             FileOperationException(u"open failed"_s, u"/x"_s, u"Disk quota"_s)),
         u"open failed"_s, true},
        {"64 characters", std::make_exception_ptr(std::runtime_error(text64.toStdString())), text64,
         true},
        {"65 characters",
         std::make_exception_ptr(std::runtime_error(QString(text64 + u'b').toStdString())),
         text64 + u"..."_s, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(upload_errors::uploadErrorCode(c.error), c.code);
        EXPECT_EQ(upload_errors::shouldReportToCrashReporter(c.error), c.reported);
    }
    EXPECT_FALSE(upload_errors::isNetworkError(nullptr));
}

} // namespace
} // namespace velmo
