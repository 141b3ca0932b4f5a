#include "shared/storage/box_store.h"

#include "storage_test_util.h"
#include "support/log_capture.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QProcess>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTime>

#if defined(Q_OS_UNIX)
#  include <signal.h>
#  include <sys/wait.h>
#endif

using namespace velmo;
using velmo::testing::entriesOf;
using velmo::testing::finishes;
using velmo::testing::LogCapture;
using velmo::testing::readBytes;
using velmo::testing::writeBytes;

namespace {

// Two application records with adapters of their own, like the offline download records.
struct DownloadLike
{
    QString id;
    qint64 bytes = 0;
    bool operator==(const DownloadLike &) const = default;
};

struct StatusLike
{
    int code = 0;
    bool operator==(const StatusLike &) const = default;
};

class DownloadLikeAdapter final : public TypedAdapter<DownloadLike, 40>
{
protected:
    QByteArray encode(const DownloadLike &value) const override
    {
        return value.id.toUtf8() + '\n' + QByteArray::number(value.bytes);
    }
    DownloadLike decode(QByteArrayView bytes) const override
    {
        const QList<QByteArray> parts = bytes.toByteArray().split('\n');
        if (parts.size() != 2)
            throw BoxError(QStringLiteral("damaged download"));
        return {QString::fromUtf8(parts[0]), parts[1].toLongLong()};
    }
};

class StatusLikeAdapter final : public TypedAdapter<StatusLike, 42>
{
protected:
    QByteArray encode(const StatusLike &value) const override
    {
        return QByteArray::number(value.code);
    }
    StatusLike decode(QByteArrayView bytes) const override { return {bytes.toByteArray().toInt()}; }
};

} // namespace

class BoxStoreTest : public ::testing::Test
{
protected:
    QString folder() const { return m_dir.path(); }
    QTemporaryDir m_dir;
};

TEST_F(BoxStoreTest, ReopeningGivesTheSameRecordsFromOneFileAtRest)
{
    const QColor colour = QColor::fromRgba(0x80112233);
    {
        auto store = initBoxStoreResilient(folder(), std::make_shared<TypeRegistry>());
        Box &box = store->openBox(QStringLiteral("learning_outbox_u1"));
        box.put(QStringLiteral("flag"), true);
        box.put(QStringLiteral("count"), 42); // int is kept as qint64
        box.put(QStringLiteral("ratio"), 0.25);
        box.put(QStringLiteral("title"), QStringLiteral("Grüße 你好"));
        box.put(QStringLiteral("raw"), QByteArray("\0\1\2", 3));
        box.put(QStringLiteral("tags"), QStringList{QStringLiteral("a"), QString()});
        box.put(QStringLiteral("colour"), colour);
        box.put(QStringLiteral("gone"), QStringLiteral("x"));
        const QFuture<void> last = box.put(QStringLiteral("reminder"), QTime(7, 30));
        box.remove(QStringLiteral("gone"));
        ASSERT_TRUE(finishes(last));
    }
    EXPECT_EQ(entriesOf(folder()), QStringList{QStringLiteral("learning_outbox_u1.box")});

    auto store = initBoxStoreResilient(folder(), std::make_shared<TypeRegistry>());
    Box &box = store->openBox(QStringLiteral("learning_outbox_u1"));
    EXPECT_EQ(box.keys(), (QStringList{QStringLiteral("colour"), QStringLiteral("count"),
                                       QStringLiteral("flag"), QStringLiteral("ratio"),
                                       QStringLiteral("raw"), QStringLiteral("reminder"),
                                       QStringLiteral("tags"), QStringLiteral("title")}));
    EXPECT_EQ(box.get<bool>(QStringLiteral("flag")), true);
    EXPECT_EQ(box.get<qint64>(QStringLiteral("count")), 42);
    EXPECT_EQ(box.get<double>(QStringLiteral("ratio")), 0.25);
    EXPECT_EQ(box.get<QString>(QStringLiteral("title")), QStringLiteral("Grüße 你好"));
    EXPECT_EQ(box.get<QByteArray>(QStringLiteral("raw")), QByteArray("\0\1\2", 3));
    EXPECT_EQ(box.get<QStringList>(QStringLiteral("tags")),
              (QStringList{QStringLiteral("a"), QString()}));
    EXPECT_EQ(box.get<QColor>(QStringLiteral("colour")), colour);
    EXPECT_EQ(box.storedTypeId(QStringLiteral("colour")), 200);
    EXPECT_EQ(box.get<QTime>(QStringLiteral("reminder")), QTime(7, 30));
    EXPECT_EQ(box.storedTypeId(QStringLiteral("reminder")), 201);
    EXPECT_EQ(box.get<QString>(QStringLiteral("count")),
              std::nullopt); // another kind reads as nothing
}

TEST_F(BoxStoreTest, RecordsAreReadByTheirStoredTypeIdWhateverTheRegistrationOrder)
{
    {
        auto registry = std::make_shared<TypeRegistry>();
        registry->registerAdapter(std::make_shared<DownloadLikeAdapter>());
        registry->registerAdapter(std::make_shared<StatusLikeAdapter>());
        BoxStore store(folder(), registry);
        Box &box = store.openBox(QStringLiteral("downloads_u1"));
        box.put(QStringLiteral("d"), DownloadLike{QStringLiteral("t1"), 1234});
        ASSERT_TRUE(finishes(box.put(QStringLiteral("s"), StatusLike{3})));
    }
    auto reversed = std::make_shared<TypeRegistry>();
    reversed->registerAdapter(std::make_shared<StatusLikeAdapter>());
    initBoxStoreResilient(QString(), reversed);
    reversed->registerAdapter(std::make_shared<DownloadLikeAdapter>());
    {
        BoxStore store(folder(), reversed);
        Box &box = store.openBox(QStringLiteral("downloads_u1"));
        EXPECT_EQ(box.get<DownloadLike>(QStringLiteral("d")),
                  (DownloadLike{QStringLiteral("t1"), 1234}));
        EXPECT_EQ(box.storedTypeId(QStringLiteral("d")), 40);
        EXPECT_EQ(box.get<StatusLike>(QStringLiteral("s")), StatusLike{3});
    }

    // Without the adapter of a stored id the box does not open, and says why.
    auto partial = std::make_shared<TypeRegistry>();
    partial->registerAdapter(std::make_shared<StatusLikeAdapter>());
    BoxStore store(folder(), partial);
    try {
        store.openBox(QStringLiteral("downloads_u1"));
        ADD_FAILURE() << "opened without the adapter of id 40";
    } catch (const BoxError &error) {
        EXPECT_TRUE(QString::fromUtf8(error.what()).contains(QStringLiteral("unknown typeId: 40")))
            << error.what();
    }
    // A value of a type without an adapter is refused before anything changes.
    Box &other = store.openBox(QStringLiteral("offline_transcripts_u1"));
    EXPECT_THROW(other.put(QStringLiteral("d"), DownloadLike{}), BoxError);
    EXPECT_FALSE(other.contains(QStringLiteral("d")));
}

TEST_F(BoxStoreTest, ATakenTypeIdIsRefusedAndTheStoreKeepsAnEarlierAdapter)
{
    auto registry = std::make_shared<TypeRegistry>();
    registry->registerAdapter(std::make_shared<DownloadLikeAdapter>());
    try {
        registry->registerAdapter(std::make_shared<DownloadLikeAdapter>());
        ADD_FAILURE() << "a taken id was accepted";
    } catch (const BoxError &error) {
        EXPECT_STREQ(error.what(), "There is already a TypeAdapter for typeId 40.");
    }

    // An application adapter that took id 200 stays; id 201 is still registered.
    class OwnColour final : public TypedAdapter<StatusLike, 200>
    {
    protected:
        QByteArray encode(const StatusLike &) const override { return {}; }
        StatusLike decode(QByteArrayView) const override { return {}; }
    };
    auto own = std::make_shared<OwnColour>();
    auto custom = std::make_shared<TypeRegistry>();
    custom->registerAdapter(own);
    initBoxStoreResilient(folder(), custom);
    EXPECT_EQ(custom->adapterFor(200), own.get());
    EXPECT_NE(custom->adapterFor(201), nullptr);
}

TEST_F(BoxStoreTest, AFileThatHoldsNoBoxFailsWithTheBoxNameAndIsKept)
{
    const QString path = QDir(folder()).filePath(QStringLiteral("downloads_u1.box"));
    const struct
    {
        const char *label;
        QByteArray bytes;
        const char *reason;
    } cases[] = {
        {"not a database", QByteArray(4096, '\x5a'), "not a database"},
        {"emptied", QByteArray(), "the file is empty"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        writeBytes(path, c.bytes);
        auto store = initBoxStoreResilient(folder(), std::make_shared<TypeRegistry>());
        try {
            store->openBox(QStringLiteral("downloads_u1"));
            ADD_FAILURE() << "a file without a box opened";
        } catch (const BoxError &error) {
            const QString text = QString::fromUtf8(error.what());
            EXPECT_TRUE(
                text.contains(QStringLiteral("Box \"downloads_u1\" (") + path + QLatin1Char(')')))
                << error.what();
            EXPECT_TRUE(text.contains(QLatin1String(c.reason))) << error.what();
        }
        EXPECT_FALSE(store->isBoxOpen(QStringLiteral("downloads_u1")));
        EXPECT_EQ(readBytes(path), c.bytes);
        EXPECT_TRUE(QFileInfo::exists(path));
        Box &healthy = store->openBox(QStringLiteral("offline_transcripts_u1"));
        EXPECT_TRUE(finishes(healthy.put(QStringLiteral("k"), 1)));
        // The failed box's lock was released with it.
        EXPECT_FALSE(
            QFileInfo::exists(QDir(folder()).filePath(QStringLiteral("downloads_u1.lock"))));
    }

    auto store = initBoxStoreResilient(folder(), std::make_shared<TypeRegistry>());
    EXPECT_THROW(store->openBox(QStringLiteral("../escape")), BoxError);
}

TEST_F(BoxStoreTest, AStaleLockIsTakenOverOnceAndALiveOwnerKeepsItsLock)
{
    const QString lockPath = QDir(folder()).filePath(QStringLiteral("learning_outbox_u1.lock"));
    auto takeovers = [](const LogCapture &log) {
        return log.lines().filter(
            QStringLiteral("box_stale_lock_taken_over box=learning_outbox_u1"));
    };

    QProcess owner;
    owner.start(QStringLiteral(VELMO_BOX_WRITER_CHILD), {folder(), QStringLiteral("hold")});
    ASSERT_TRUE(owner.waitForStarted(10000));
    ASSERT_TRUE(velmo::testing::waitUntil(
        [&] { return owner.canReadLine() || owner.state() == QProcess::NotRunning; }, 20000));
    ASSERT_EQ(owner.readLine(), QByteArray("open\n")) << owner.readAllStandardError().toStdString();
    const QByteArray ownersLock = readBytes(lockPath);
    ASSERT_FALSE(ownersLock.isEmpty());
    {
        // A live owner keeps the box, whatever the age of its lock.
        LogCapture log;
        BoxStore store(folder(), std::make_shared<TypeRegistry>());
        try {
            store.openBox(QStringLiteral("learning_outbox_u1"));
            ADD_FAILURE() << "a box held by a live process opened";
        } catch (const BoxError &error) {
            EXPECT_TRUE(QString::fromUtf8(error.what()).contains(QStringLiteral("is already open")))
                << error.what();
        }
        EXPECT_EQ(readBytes(lockPath), ownersLock);
        EXPECT_TRUE(takeovers(log).isEmpty());
    }

    // Killed, the owner leaves its lock naming a process that is gone.
    const qint64 ownerPid = owner.processId();
    owner.kill();
    ASSERT_TRUE(owner.waitForFinished(10000));
    ASSERT_EQ(readBytes(lockPath), ownersLock);
    {
        LogCapture log;
        BoxStore store(folder(), std::make_shared<TypeRegistry>());
        EXPECT_NO_THROW(store.openBox(QStringLiteral("learning_outbox_u1")));
        const QStringList lines = takeovers(log);
        ASSERT_EQ(lines.size(), 1) << log.lines().join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(lines[0].contains(QStringLiteral("reason=owner_gone owner=%1").arg(ownerPid)))
            << lines[0].toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(lockPath));

    // A lock that cannot be read: a process killed between creating its lock and writing it
    // leaves it empty.
    for (const QByteArray &bytes : {QByteArray(), QByteArray("not a lock\n\n\n")}) {
        SCOPED_TRACE(bytes.toStdString());
        writeBytes(lockPath, bytes);
        LogCapture log;
        BoxStore store(folder(), std::make_shared<TypeRegistry>());
        EXPECT_NO_THROW(store.openBox(QStringLiteral("learning_outbox_u1")));
        const QStringList lines = takeovers(log);
        ASSERT_EQ(lines.size(), 1) << log.lines().join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(lines[0].contains(QStringLiteral("reason=unreadable")))
            << lines[0].toStdString();
        EXPECT_NE(readBytes(lockPath), bytes); // now this process's own lock
    }
}

#if defined(Q_OS_UNIX)
namespace {

// Stops the child and returns once the system reports it stopped (or gone). The report is only
// looked at, not taken, so the child's exit stays for QProcess to collect.
bool stopChild(pid_t pid)
{
    if (::kill(pid, SIGSTOP) != 0)
        return false;
    siginfo_t info{};
    return ::waitid(P_PID, static_cast<id_t>(pid), &info, WSTOPPED | WEXITED | WNOWAIT) == 0 &&
           info.si_code == CLD_STOPPED;
}

} // namespace
#endif

TEST_F(BoxStoreTest, AKillWhileBoxesAreCreatedLeavesNoEmptyBoxFileAndEveryBoxOpens)
{
#if !defined(Q_OS_UNIX)
    GTEST_SKIP() << "stops the child with SIGSTOP";
#else
    auto emptyBoxFiles = [this] {
        QStringList empty;
        for (const QFileInfo &file :
             QDir(folder()).entryInfoList({QStringLiteral("*.box")}, QDir::Files)) {
            if (file.size() == 0)
                empty.append(file.fileName());
        }
        return empty;
    };

    QProcess child;
    child.start(QStringLiteral(VELMO_BOX_WRITER_CHILD), {folder(), QStringLiteral("create")});
    ASSERT_TRUE(child.waitForStarted(10000));
    ASSERT_TRUE(velmo::testing::waitUntil(
        [&] { return child.canReadLine() || child.state() == QProcess::NotRunning; }, 20000));
    ASSERT_EQ(child.state(), QProcess::Running) << child.readAllStandardError().toStdString();

    // The folder as a kill at that moment would leave it, at many moments of the creations: the
    // child runs on for one to three more boxes, by its own reports, and is stopped wherever it
    // is by the time the stop reaches it.
    const auto pid = static_cast<pid_t>(child.processId());
    qint64 reported = 0;
    qint64 created = -1; // the highest box number the child reported done
    auto readReports = [&] {
        while (child.canReadLine()) {
            const QByteArray line = child.readLine().trimmed();
            if (line.isEmpty())
                continue;
            ++reported;
            created = std::max(created, line.toLongLong());
        }
    };
    for (int sample = 0; sample < 60; ++sample) {
        const qint64 until = reported + 1 + QRandomGenerator::global()->bounded(3);
        ASSERT_TRUE(velmo::testing::waitUntil(
            [&] {
                readReports();
                return reported >= until || child.state() == QProcess::NotRunning;
            },
            20000));
        ASSERT_TRUE(stopChild(pid)) << child.readAllStandardError().toStdString();
        const QStringList empty = emptyBoxFiles();
        ASSERT_EQ(::kill(pid, SIGCONT), 0);
        ASSERT_TRUE(empty.isEmpty())
            << "sample " << sample << ": " << empty.join(QLatin1Char(' ')).toStdString();
    }
    child.kill();
    ASSERT_TRUE(child.waitForFinished(10000));
    EXPECT_TRUE(emptyBoxFiles().isEmpty());

    readReports();
    ASSERT_GE(created, 0);
    // Every box opens, the one the kill interrupted too (its lock is taken over, an unfinished
    // file is dropped).
    BoxStore store(folder(), std::make_shared<TypeRegistry>());
    for (qint64 number = 0; number <= created + 1; ++number)
        EXPECT_NO_THROW(store.openBox(QStringLiteral("created_%1").arg(number))) << number;
    EXPECT_TRUE(QDir(folder()).entryList({QStringLiteral("*.creating*")}, QDir::Files).isEmpty());
#endif
}

TEST_F(BoxStoreTest, ChangesAreReadAtOnceAnnouncedAndCommittedTogether)
{
    auto store = initBoxStoreResilient(folder(), std::make_shared<TypeRegistry>());
    Box &box = store->openBox(QStringLiteral("persisted_state"));
    QSignalSpy changed(&box, &Box::changed);
    QSignalSpy cleared(&box, &Box::cleared);

    const QFuture<void> a = box.put(QStringLiteral("a"), 1);
    const QFuture<void> b = box.put(QStringLiteral("b"), 2);
    box.remove(QStringLiteral("missing"));
    EXPECT_EQ(box.get<qint64>(QStringLiteral("b")), 2);
    EXPECT_FALSE(a.isFinished());
    ASSERT_TRUE(finishes(b));
    EXPECT_TRUE(a.isFinished());
    EXPECT_EQ(changed.count(), 2);

    ASSERT_TRUE(finishes(box.clear()));
    EXPECT_EQ(cleared.count(), 1);
    EXPECT_TRUE(box.isEmpty());
}

TEST_F(BoxStoreTest, FlushWritesOnTheCallingThreadWithoutTheEventLoop)
{
    auto store = initBoxStoreResilient(folder(), std::make_shared<TypeRegistry>());
    Box &box = store->openBox(QStringLiteral("learning_outbox_u1"));
    const QFuture<void> written = box.put(QStringLiteral("event"), QStringLiteral("payload"));
    ASSERT_TRUE(store->flush());
    EXPECT_TRUE(written.isFinished());

    // A copy of the file as it is now holds the record.
    QTemporaryDir copy;
    ASSERT_TRUE(QFile::copy(box.filePath(),
                            QDir(copy.path()).filePath(QStringLiteral("learning_outbox_u1.box"))));
    BoxStore copied(copy.path(), std::make_shared<TypeRegistry>());
    EXPECT_EQ(
        copied.openBox(QStringLiteral("learning_outbox_u1")).get<QString>(QStringLiteral("event")),
        QStringLiteral("payload"));
}

TEST_F(BoxStoreTest, AProcessKilledInABurstOfWritesKeepsEveryCommittedRecord)
{
    QProcess child;
    child.start(QStringLiteral(VELMO_BOX_WRITER_CHILD), {folder()});
    ASSERT_TRUE(child.waitForStarted(10000));
    // The child prints the highest index of every committed batch and keeps writing.
    QByteArray output;
    ASSERT_TRUE(velmo::testing::waitUntil(
        [&] {
            output += child.readAllStandardOutput();
            return output.count('\n') >= 20 || child.state() == QProcess::NotRunning;
        },
        20000))
        << child.readAllStandardError().toStdString();
    ASSERT_EQ(child.state(), QProcess::Running) << child.readAllStandardError().toStdString();
    child.kill(); // SIGKILL
    ASSERT_TRUE(child.waitForFinished(10000));
    output += child.readAllStandardOutput();

    qint64 committed = -1;
    for (const QByteArray &line : output.split('\n')) {
        if (!line.isEmpty())
            committed = std::max(committed, line.toLongLong());
    }
    ASSERT_GT(committed, 0);

    BoxStore store(folder(), std::make_shared<TypeRegistry>());
    Box &box = store.openBox(QStringLiteral("learning_outbox_u1"));
    for (qint64 i = 0; i <= committed; ++i) {
        const QString key = QStringLiteral("event-%1").arg(i, 8, 10, QLatin1Char('0'));
        ASSERT_EQ(box.get<QString>(key), QStringLiteral("payload %1").arg(i)) << key.toStdString();
    }
}
