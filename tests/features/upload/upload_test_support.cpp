#include "upload_test_support.h"

#include "core/time/date_time.h"

#include <QProcess>
#include <QStandardPaths>

#include <qcoro/qcoroprocess.h>

namespace velmo::upload_testing {

using velmo::testing::RecordedRequest;
using velmo::testing::ServerResponse;

QCoro::Task<StsToken> giveToken(StsToken token)
{
    co_return token;
}

QCoro::Task<std::optional<bool>> giveResult(std::optional<bool> result)
{
    co_return result;
}

QCoro::Task<std::optional<bool>> giveError()
{
    throw std::runtime_error("attempt failed");
    co_return std::nullopt;
}

QCoro::Task<FfmpegExecutionResult> runFfmpeg(QString program, QStringList arguments)
{
    QProcess process;
    process.start(program, QStringList{QStringLiteral("-hide_banner"), QStringLiteral("-nostdin"),
                                       QStringLiteral("-loglevel"), QStringLiteral("error")} +
                               arguments);
    co_await qCoro(process).waitForFinished(120000);
    FfmpegExecutionResult result;
    result.output = QString::fromUtf8(process.readAllStandardError());
    if (process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0) {
        result.status = FfmpegExecutionStatus::success;
    } else {
        result.status = FfmpegExecutionStatus::failed;
        result.failureMessage = QStringLiteral("exit=%1").arg(process.exitCode());
    }
    co_return result;
}

QCoro::Task<std::optional<FfmpegMediaInformation>> probeTwoSeconds(QString)
{
    co_return FfmpegMediaInformation{QStringLiteral("2.0"), true};
}

QString makeTailIndexMp4(const QTemporaryDir &dir, const QString &name)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    if (program.isEmpty())
        return {};
    const QString path = dir.filePath(name);
    QProcess make;
    make.start(
        program,
        {QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"),
         QStringLiteral("error"),        QStringLiteral("-y"),
         QStringLiteral("-f"),           QStringLiteral("lavfi"),
         QStringLiteral("-i"),           QStringLiteral("testsrc2=duration=2:size=320x240:rate=25"),
         QStringLiteral("-f"),           QStringLiteral("lavfi"),
         QStringLiteral("-i"),           QStringLiteral("sine=duration=2"),
         QStringLiteral("-c:v"),         QStringLiteral("libx264"),
         QStringLiteral("-pix_fmt"),     QStringLiteral("yuv420p"),
         QStringLiteral("-c:a"),         QStringLiteral("aac"),
         QStringLiteral("-shortest"),    path});
    if (!make.waitForFinished(120000) || make.exitCode() != 0)
        return {};
    return path;
}

json::Object mediaJson(qint64 id, std::optional<QString> video, std::optional<QString> audio,
                       std::optional<QString> type)
{
    TranscriptMedia record;
    record.id = id;
    record.createdAt = DateTime::fromMillisecondsSinceEpoch(1767603600000, true);
    record.updatedAt = record.createdAt;
    record.video = std::move(video);
    record.audio = std::move(audio);
    record.type = std::move(type);
    return record.toJson();
}

QString writeFile(const QTemporaryDir &dir, const QString &name, qint64 size)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return path;
    QByteArray block(65536, Qt::Uninitialized);
    qint64 written = 0;
    while (written < size) {
        const qint64 n = std::min<qint64>(block.size(), size - written);
        for (qint64 i = 0; i < n; ++i)
            block[i] = static_cast<char>(((written + i) * 31 + (written + i) / 7) & 0xff);
        file.write(block.constData(), n);
        written += n;
    }
    return path;
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

void UploadFixture::SetUp()
{
    ApiClientFixture::SetUp();
    session->token = QStringLiteral("session-token");
    store = PersistedStateStore::open(QString());
    media = std::make_unique<TranscriptMediaRepository>(*client);
    transcripts = std::make_unique<TranscriptRepository>(*client);
    storage = std::make_unique<velmo::testing::OssStorageFake>(storageServer);
    storageServer.setRecordBodies(false);
    clients = std::make_unique<OssClientFactory>(clock, [this] { return clock.now(); });
    token.accessKeyId = QStringLiteral("test-key-id");
    token.accessKeySecret = QStringLiteral("test-secret");
    token.securityToken = QStringLiteral("test-security-token");
    token.expiration = DateTime::fromMillisecondsSinceEpoch(4102444800000, true);
    token.prefix = QStringLiteral("users/u1");
    token.endpoint = storage->endpoint();
    answerSkipped();
}

void UploadFixture::TearDown()
{
    storageServer.releaseHeld();
}

BackgroundUploadEnvironment UploadFixture::environment()
{
    BackgroundUploadEnvironment env;
    env.store = store.get();
    env.media = media.get();
    env.transcripts = transcripts.get();
    env.clock = &clock;
    env.crashReporter = &crashes;
    env.credentials = [this] { return giveToken(token); };
    env.createClient = [this](const StsToken &credentials) {
        return clients->createOssClient(credentials);
    };
    return env;
}

std::unique_ptr<BackgroundUploadCubit> UploadFixture::makeHolder()
{
    return std::make_unique<BackgroundUploadCubit>(environment());
}

void UploadFixture::answerMedia(qint64 id, std::optional<json::Object> record)
{
    const QByteArray path = QByteArray("/transcript-media/transcript/") + QByteArray::number(id);
    server.on("GET", path,
              {record ? ServerResponse::envelope(*record) : ServerResponse::envelope(nullptr)});
    server.on("PATCH", QByteArray("/transcript-media/") + QByteArray::number(id),
              [id](const RecordedRequest &) { return ServerResponse::envelope(mediaJson(id)); });
}

void UploadFixture::answerSkipped(json::Array items)
{
    server.on("GET", "/user/cloud-backups",
              {ServerResponse::envelope(json::Object{{"items", std::move(items)}})});
}

QList<RecordedRequest> UploadFixture::mediaPatches(qint64 id) const
{
    QList<RecordedRequest> patches;
    for (const RecordedRequest &request :
         server.requestsTo(QByteArray(QByteArray("/transcript-media/") + QByteArray::number(id)))) {
        if (request.method == "PATCH")
            patches.append(request);
    }
    return patches;
}

QList<qint64> UploadFixture::partsSeen() const
{
    QList<qint64> parts;
    for (const auto &seen : storage->seen()) {
        if (seen.operation == velmo::testing::OssOperation::uploadPart)
            parts.append(seen.partNumber);
    }
    return parts;
}

int UploadFixture::operationsSeen(velmo::testing::OssOperation operation) const
{
    int count = 0;
    for (const auto &seen : storage->seen())
        count += seen.operation == operation ? 1 : 0;
    return count;
}

QString UploadFixture::objectKey(const QString &basePath, const QString &extension) const
{
    return token.prefix + QStringLiteral("/transcripts/") + basePath +
           QStringLiteral("/original.") + extension;
}

} // namespace velmo::upload_testing
