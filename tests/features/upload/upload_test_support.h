#pragma once

// The background upload tests' world: the application server (media records, skipped backups) on
// one loopback server, the object-storage stand-in on another, the persisted-state store in
// memory, a fake clock, and files of chosen sizes in a temporary folder.

#include "core/api_client/api_test_support.h"
#include "core/services/oss_service.h"
#include "features/upload/cubit/background_upload_cubit.h"
#include "shared/repository/transcript_media_repository.h"
#include "shared/repository/transcript_repository.h"
#include "shared/storage/persisted_state_store.h"
#include "support/oss_storage_fake.h"
#include "support/recording_crash_reporter.h"

#include <QFile>
#include <QTemporaryDir>

#include <memory>

namespace velmo::upload_testing {

QCoro::Task<StsToken> giveToken(StsToken token);
QCoro::Task<std::optional<bool>> giveResult(std::optional<bool> result);
QCoro::Task<std::optional<bool>> giveError();
// The real ffmpeg program (from the search path) as the remux step's runner and probe.
QCoro::Task<FfmpegExecutionResult> runFfmpeg(QString program, QStringList arguments);
QCoro::Task<std::optional<FfmpegMediaInformation>> probeTwoSeconds(QString path);
// A two-second MP4 whose index follows its data, made by ffmpeg; empty when ffmpeg is missing.
QString makeTailIndexMp4(const QTemporaryDir &dir, const QString &name);

// A media record of transcript `id` with the given stored keys.
json::Object mediaJson(qint64 id, std::optional<QString> video = std::nullopt,
                       std::optional<QString> audio = std::nullopt,
                       std::optional<QString> type = std::nullopt);

// Writes `size` bytes of a fixed pattern.
QString writeFile(const QTemporaryDir &dir, const QString &name, qint64 size);
QByteArray readFile(const QString &path);

class UploadFixture : public velmo::testing::ApiClientFixture
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A holder over the fixture's store and services.
    std::unique_ptr<BackgroundUploadCubit> makeHolder();
    BackgroundUploadEnvironment environment();
    // The media record answers: none (null data) or a record.
    void answerMedia(qint64 id, std::optional<json::Object> record);
    void answerSkipped(json::Array items = {});
    QList<velmo::testing::RecordedRequest> mediaPatches(qint64 id) const;
    QList<qint64> partsSeen() const;
    int operationsSeen(velmo::testing::OssOperation operation) const;
    QString objectKey(const QString &basePath, const QString &extension) const;

    QTemporaryDir dir;
    std::unique_ptr<PersistedStateStore> store;
    std::unique_ptr<TranscriptMediaRepository> media;
    std::unique_ptr<TranscriptRepository> transcripts;
    velmo::testing::LoopbackHttpServer storageServer;
    std::unique_ptr<velmo::testing::OssStorageFake> storage;
    std::unique_ptr<OssClientFactory> clients;
    velmo::testing::RecordingCrashReporter crashes;
    StsToken token;
};

} // namespace velmo::upload_testing
