// An upload cut off by the end of its process goes on in the next run with the missing parts only:
// a child process uploads to the storage stand-in of this process and is killed once parts are
// stored; a new holder over the same folder resumes.

#include "upload_test_support.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace velmo {
namespace {

#ifdef Q_OS_UNIX

using testing::awaitTask;
using testing::OssOperation;
using testing::waitUntil;

class UploadRestartTest : public upload_testing::UploadFixture
{
protected:
    void SetUp() override
    {
        UploadFixture::SetUp();
        answerMedia(7, upload_testing::mediaJson(7));
    }

    // Starts the child on the file and kills it once it reported `parts` stored parts.
    void uploadUntilKilled(const QString &folder, const QString &path, int parts)
    {
        QProcess child;
        child.start(QStringLiteral(VELMO_UPLOAD_QUEUE_CHILD),
                    {folder, path, server.baseUrl().toString(), storage->endpoint()});
        ASSERT_TRUE(child.waitForStarted(10000));
        int stored = 0;
        QByteArray output;
        const bool reached = waitUntil(
            [&] {
                output += child.readAllStandardOutput();
                for (const QByteArray &line : output.split('\n')) {
                    if (line.startsWith("STORED "))
                        stored = std::max(stored, line.mid(7).toInt());
                }
                return stored >= parts || child.state() == QProcess::NotRunning;
            },
            30000);
        child.kill();
        child.waitForFinished(10000);
        ASSERT_TRUE(reached);
        ASSERT_GE(stored, parts) << output.toStdString();
    }

    std::unique_ptr<BackgroundUploadCubit> reopen(const QString &folder)
    {
        store = PersistedStateStore::open(folder);
        std::unique_ptr<BackgroundUploadCubit> holder = makeHolder();
        holder->bindBackupAccount(u"u1"_s, {}, {});
        return holder;
    }
};

TEST_F(UploadRestartTest, AKilledUploadResumesWithTheMissingPartsOnly)
{
    const QString folder = dir.filePath(u"state"_s);
    QDir().mkpath(folder);
    const QString path = upload_testing::writeFile(dir, u"talk.mp3"_s, 5 * 512 * 1024);
    storage->holdNext(OssOperation::uploadPart, 4);
    storage->holdNext(OssOperation::uploadPart, 5);
    uploadUntilKilled(folder, path, 3);
    const qsizetype before = partsSeen().size();

    const std::unique_ptr<BackgroundUploadCubit> holder = reopen(folder);
    const BackgroundUploadFileInfo stored = *holder->fileInfoByTranscript(u"7"_s);
    ASSERT_EQ(stored.partList.size(), 3);
    ASSERT_TRUE(stored.uploadId.has_value());
    QList<double> progress;
    QObject::connect(holder.get(), &CubitBase::stateChanged, [&] {
        const double value = holder->fileInfoByTranscript(u"7"_s)->progress;
        if (progress.isEmpty() || progress.last() != value)
            progress.append(value);
    });
    awaitTask(holder->resume(u"7"_s));

    QList<qint64> sent = partsSeen().mid(before);
    std::sort(sent.begin(), sent.end());
    EXPECT_EQ(sent, (QList<qint64>{4, 5}));
    ASSERT_FALSE(progress.isEmpty());
    EXPECT_DOUBLE_EQ(progress.first(), 0.6);
    EXPECT_EQ(holder->fileInfoByTranscript(u"7"_s)->status, BackgroundUploadStatus::completed);
    EXPECT_EQ(storage->object(objectKey(u"base-7"_s, u"mp3"_s)), upload_testing::readFile(path));
}

TEST_F(UploadRestartTest, KillsAtRandomMomentsNeverSendAStoredPartAgain)
{
    const QString path = upload_testing::writeFile(dir, u"talk.mp3"_s, 20 * 1'048'576);
    QRandomGenerator random(20261218);
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        const QString folder = dir.filePath(u"state-%1"_s.arg(round));
        QDir().mkpath(folder);
        const int killAt = random.bounded(1, 19);
        uploadUntilKilled(folder, path, killAt);
        const qsizetype before = partsSeen().size();

        const std::unique_ptr<BackgroundUploadCubit> holder = reopen(folder);
        QSet<qint64> storedParts;
        const BackgroundUploadFileInfo stored = *holder->fileInfoByTranscript(u"7"_s);
        for (const BackgroundUploadPartInfo &part : stored.partList)
            storedParts.insert(part.partNumber);
        EXPECT_GE(storedParts.size(), killAt);
        awaitTask(holder->resume(u"7"_s), 30000);

        for (const qint64 part : partsSeen().mid(before))
            EXPECT_FALSE(storedParts.contains(part)) << part;
        EXPECT_EQ(holder->fileInfoByTranscript(u"7"_s)->status, BackgroundUploadStatus::completed);
        EXPECT_EQ(storage->object(objectKey(u"base-7"_s, u"mp3"_s)),
                  upload_testing::readFile(path));
    }
}

#endif

} // namespace
} // namespace velmo
