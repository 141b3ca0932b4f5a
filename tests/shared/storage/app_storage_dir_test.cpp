#include "shared/storage/app_storage_dir.h"

#include "storage_test_util.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <stdexcept>

using namespace velmo;
using velmo::testing::entriesOf;
using velmo::testing::LogCapture;
using velmo::testing::readBytes;
using velmo::testing::writeBytes;

namespace {

const QDateTime kOld = QDateTime(QDate(2025, 3, 1), QTime(8, 0), Qt::UTC);
const QDateTime kNew = QDateTime(QDate(2025, 6, 1), QTime(8, 0), Qt::UTC);

} // namespace

class StorageFolderTest : public ::testing::Test
{
protected:
    QString path(const QString &relative) const { return QDir(m_root.path()).filePath(relative); }
    QString documents() const { return path(QStringLiteral("Documents")); }
    QString localAppData() const { return path(QStringLiteral("LocalAppData")); }
    QString target() const { return path(QStringLiteral("LocalAppData/Brisko/Velmorakinto")); }
    QString support() const { return path(QStringLiteral("Support")); }

    FolderLookups lookups() const
    {
        return {[this] { return localAppData(); }, [this] { return documents(); },
                [this] { return support(); }, [this] { return path(QStringLiteral("Temp")); }};
    }

    static FolderLookup failing(const char *why)
    {
        return [why]() -> QString { throw std::runtime_error(why); };
    }

    QTemporaryDir m_root;
};

TEST_F(StorageFolderTest, FirstStartMovesTheApplicationBoxesAndLeavesEverythingElse)
{
    QDir().mkpath(documents());
    const QStringList appData = {
        QStringLiteral("persisted_state.box"), QStringLiteral("downloads_u1.box"),
        QStringLiteral("learning_outbox_guest.box"), QStringLiteral("offline_transcripts_a-b.box"),
        QStringLiteral("offline_content_sources_x_y.box")};
    for (const QString &name : appData)
        writeBytes(QDir(documents()).filePath(name), name.toUtf8() + QByteArray(100, 'x'), kOld);
    const QStringList appLocks = {QStringLiteral("persisted_state.lock"),
                                  QStringLiteral("downloads_u1.lock")};
    for (const QString &name : appLocks)
        writeBytes(QDir(documents()).filePath(name), "lock");
    // Not application boxes: another casing, no user segment, other extensions, a subfolder.
    const QStringList others = {QStringLiteral("Downloads_abc.box"),
                                QStringLiteral("downloads_.box"), QStringLiteral("notes.txt"),
                                QStringLiteral("downloads_u1.box.bak"),
                                QStringLiteral("offline_transcripts_u1.hive")};
    for (const QString &name : others)
        writeBytes(QDir(documents()).filePath(name), "keep");
    writeBytes(QDir(documents()).filePath(QStringLiteral("sub/downloads_u2.box")), "keep");

    AppStorageLocations locations(lookups());
    EXPECT_EQ(locations.storageDir(), target());

    QStringList expectedTarget = appData;
    expectedTarget.append(QLatin1String(kMigrationMarkerName));
    expectedTarget.sort();
    EXPECT_EQ(entriesOf(target()), expectedTarget);
    EXPECT_EQ(readBytes(QDir(target()).filePath(QLatin1String(kMigrationMarkerName))),
              QByteArray("1\n"));
    for (const QString &name : appData) {
        EXPECT_EQ(readBytes(QDir(target()).filePath(name)), name.toUtf8() + QByteArray(100, 'x'))
            << name.toStdString();
        EXPECT_EQ(QFileInfo(QDir(target()).filePath(name)).lastModified(), kOld)
            << name.toStdString();
    }
    QStringList expectedLegacy = others;
    expectedLegacy.append(QStringLiteral("sub"));
    expectedLegacy.sort();
    EXPECT_EQ(entriesOf(documents()), expectedLegacy);
    EXPECT_TRUE(
        QFileInfo::exists(QDir(documents()).filePath(QStringLiteral("sub/downloads_u2.box"))));
}

TEST_F(StorageFolderTest, ALaterStartCopiesNothingButKeepsNewerDataLeftInDocuments)
{
    writeBytes(QDir(documents()).filePath(QStringLiteral("persisted_state.box")), "first", kOld);
    AppStorageLocations(lookups()).storageDir();

    // Later runs: the target's copy changed; a run that fell back to Documents wrote a newer
    // outbox there and left an older stale copy of another box.
    writeBytes(QDir(target()).filePath(QStringLiteral("persisted_state.box")), "target is newer",
               kNew);
    writeBytes(QDir(documents()).filePath(QStringLiteral("persisted_state.box")), "stale", kOld);
    writeBytes(QDir(target()).filePath(QStringLiteral("learning_outbox_u1.box")), "older outbox",
               kOld);
    writeBytes(QDir(documents()).filePath(QStringLiteral("learning_outbox_u1.box")), "newer outbox",
               kNew);

    QStringList copies;
    AppStorageLocations locations(lookups(),
                                  [&copies](const QString &source, const QString &destination) {
                                      copies.append(QFileInfo(source).fileName());
                                      QFile::copy(source, destination);
                                  });
    EXPECT_EQ(locations.storageDir(), target());
    EXPECT_EQ(copies, QStringList{QStringLiteral("learning_outbox_u1.box")});
    EXPECT_EQ(readBytes(QDir(target()).filePath(QStringLiteral("persisted_state.box"))),
              QByteArray("target is newer"));
    EXPECT_EQ(readBytes(QDir(target()).filePath(QStringLiteral("learning_outbox_u1.box"))),
              QByteArray("newer outbox"));
    EXPECT_TRUE(entriesOf(documents()).isEmpty());
}

TEST_F(StorageFolderTest, AShortCopyFailsTheMigrationAndThisRunUsesDocuments)
{
    writeBytes(QDir(documents()).filePath(QStringLiteral("downloads_u1.box")), "0123456789");
    auto shortCopy = [](const QString &source, const QString &destination) {
        writeBytes(destination, readBytes(source).left(5));
    };

    EXPECT_THROW(
        {
            try {
                migrateWindowsAppStorage(documents(), target(), shortCopy);
            } catch (const StorageMigrationError &error) {
                EXPECT_EQ(error.message(), QStringLiteral("Copied file length mismatch (10 != 5)"));
                EXPECT_EQ(error.path(),
                          QDir(documents()).filePath(QStringLiteral("downloads_u1.box")));
                throw;
            }
        },
        StorageMigrationError);

    LogCapture log;
    AppStorageLocations locations(lookups(), shortCopy);
    EXPECT_EQ(locations.storageDir(), documents());
    EXPECT_TRUE(log.contains(QStringLiteral(
        "app_storage_dir: Windows app-data migration failed; using Documents for this launch: Copied file length mismatch (10 != 5)")))
        << log.lines().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(entriesOf(target()).isEmpty()); // no marker, no copy, no ".migrating"
    EXPECT_EQ(readBytes(QDir(documents()).filePath(QStringLiteral("downloads_u1.box"))),
              QByteArray("0123456789"));

    // The next run copies again.
    EXPECT_EQ(AppStorageLocations(lookups()).storageDir(), target());
    EXPECT_EQ(readBytes(QDir(target()).filePath(QStringLiteral("downloads_u1.box"))),
              QByteArray("0123456789"));
}

TEST_F(StorageFolderTest, ALeftOverCopyInProgressIsReplaced)
{
    writeBytes(QDir(documents()).filePath(QStringLiteral("persisted_state.box")), "real data");
    writeBytes(QDir(target()).filePath(QStringLiteral("persisted_state.box.migrating")), "half");
    EXPECT_EQ(AppStorageLocations(lookups()).storageDir(), target());
    EXPECT_EQ(readBytes(QDir(target()).filePath(QStringLiteral("persisted_state.box"))),
              QByteArray("real data"));
    EXPECT_FALSE(QFileInfo::exists(
        QDir(target()).filePath(QStringLiteral("persisted_state.box.migrating"))));
}

TEST_F(StorageFolderTest, DocumentsInsideTheTargetIsLeftAlone)
{
    writeBytes(QDir(target()).filePath(QStringLiteral("downloads_u1.box")), "data");
    writeBytes(QDir(target()).filePath(QStringLiteral("downloads_u1.lock")), "lock");
    FolderLookups sameFolder = lookups();
    sameFolder.documents = [this]() -> QString { return target() + QStringLiteral("/"); };
    EXPECT_EQ(AppStorageLocations(sameFolder).storageDir(), target());
    EXPECT_EQ(entriesOf(target()), (QStringList{QStringLiteral("downloads_u1.box"),
                                                QStringLiteral("downloads_u1.lock")}));
}

TEST_F(StorageFolderTest, MissingFoldersFallBackInOrder)
{
    {
        // Without Documents the target is used straight away and marked, never a fallback.
        LogCapture log;
        FolderLookups noDocuments = lookups();
        noDocuments.documents = failing("no documents");
        EXPECT_EQ(AppStorageLocations(noDocuments).storageDir(), target());
        EXPECT_EQ(readBytes(QDir(target()).filePath(QLatin1String(kMigrationMarkerName))),
                  QByteArray("1\n"));
        EXPECT_TRUE(log.contains(QStringLiteral(
            "app_storage_dir: Failed to resolve Documents directory: no documents")));
    }
    {
        LogCapture log;
        QDir().mkpath(documents());
        FolderLookups noLocalAppData = lookups();
        noLocalAppData.localAppData = [] { return QString(); };
        EXPECT_EQ(AppStorageLocations(noLocalAppData).storageDir(), documents());
        EXPECT_TRUE(log.contains(QStringLiteral(
            "app_storage_dir: Failed to resolve LocalAppData directory: Windows LocalAppData is unavailable")));
    }
    FolderLookups nothing = lookups();
    nothing.localAppData = failing("none");
    nothing.documents = failing("none");
    EXPECT_EQ(AppStorageLocations(nothing).storageDir(), support());
    nothing.applicationSupport = failing("none");
    EXPECT_EQ(AppStorageLocations(nothing).storageDir(), path(QStringLiteral("Temp")));
}

TEST(StorageFolderNames, ApplicationBoxesAndPaths)
{
    const std::pair<const char *, bool> names[] = {
        {"persisted_state", true},       {"downloads_u1", true},
        {"learning_outbox_guest", true}, {"offline_content_sources_a-b_c", true},
        {"offline_transcripts_x", true}, {"downloads_", false},
        {"Downloads_abc", false},        {"downloads", false},
        {"downloads_a.b", false},        {"persisted_state_u1", false},
        {"learning_outbox_ü", false}};
    for (const auto &[name, expected] : names)
        EXPECT_EQ(isAppBoxName(QString::fromUtf8(name)), expected) << name;

    EXPECT_TRUE(samePath(QStringLiteral("/a/b/"), QStringLiteral("/a/./c/../b")));
#if defined(Q_OS_WIN)
    EXPECT_TRUE(samePath(QStringLiteral("C:\\Users\\A"), QStringLiteral("c:/users/a")));
#else
    EXPECT_FALSE(samePath(QStringLiteral("/a/B"), QStringLiteral("/a/b")));
#endif
}
