#include "shared/storage/import_source_cache.h"

#include "storage_test_util.h"
#include "support/await_task.h"
#include "support/fake_clock.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <qcoro/qcorofuture.h>

using namespace velmo;
using velmo::testing::awaitTask;
using velmo::testing::FakeClock;
using velmo::testing::LogCapture;

using velmo::testing::done;

static constexpr qint64 kMiB = 1024 * 1024;

class ImportSourceCacheTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_preferences =
            PreferencesStore::open(QDir(m_dir.path()).filePath(QStringLiteral("preferences.json")));
        m_cache = std::make_unique<ImportSourceCache>(m_dir.path(), *m_preferences, m_clock);
        ImportSourceCache::setSessionStartMs(m_clock.now().toMSecsSinceEpoch());
    }

    // A sparse file of that many MiB in the cache folder.
    QString file(const QString &name, qint64 mib)
    {
        const QString path = QDir(m_cache->folder()).filePath(name);
        QFile out(path);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        EXPECT_TRUE(out.resize(mib * kMiB));
        return path;
    }

    void setIndex(const char *json)
    {
        m_preferences->setString(QLatin1String(ImportSourceCache::kIndexKey), QLatin1String(json));
    }
    bool exists(const QString &name) const
    {
        return QFileInfo::exists(QDir(m_cache->folder()).filePath(name));
    }
    qint64 sessionStart() const { return ImportSourceCache::sessionStartMs(); }

    QTemporaryDir m_dir;
    FakeClock m_clock;
    std::unique_ptr<PreferencesStore> m_preferences;
    std::unique_ptr<ImportSourceCache> m_cache;
};

TEST_F(ImportSourceCacheTest, TrimsOldestEvictableFilesUntilUnderTheCap)
{
    file(QStringLiteral("orphan.mp4"), 10);
    file(QStringLiteral("old.mp4"), 600);
    file(QStringLiteral("older-but-protected.mp4"), 200);
    file(QStringLiteral("newer.mp4"), 500);
    file(QStringLiteral("this-run.mp4"), 200);
    QDir(m_cache->folder()).mkdir(QStringLiteral("subfolder"));
    const QByteArray index =
        QStringLiteral(R"({"old.mp4":{"lastAccessMs":1000,"protected":false},)"
                       R"("older-but-protected.mp4":{"lastAccessMs":10,"protected":true},)"
                       R"("newer.mp4":{"lastAccessMs":2000},)"
                       R"("this-run.mp4":{"lastAccessMs":%1},)"
                       R"("vanished.mp4":{"lastAccessMs":5}})")
            .arg(sessionStart())
            .toUtf8();
    setIndex(index.constData());

    awaitTask(m_cache->enforceCap());
    // 1510 MiB: the file without an entry goes first, then the oldest; 900 MiB remain.
    EXPECT_FALSE(exists(QStringLiteral("orphan.mp4")));
    EXPECT_FALSE(exists(QStringLiteral("old.mp4")));
    EXPECT_TRUE(exists(QStringLiteral("newer.mp4")));
    EXPECT_TRUE(exists(QStringLiteral("older-but-protected.mp4")));
    EXPECT_TRUE(exists(QStringLiteral("this-run.mp4")));
    const ImportSourceCache::Index after = m_cache->readIndex();
    EXPECT_EQ(after.keys().size(), 3);
    EXPECT_FALSE(after.contains(QStringLiteral("vanished.mp4")));
    EXPECT_FALSE(after.contains(QStringLiteral("old.mp4")));
    EXPECT_EQ(after.value(QStringLiteral("newer.mp4")), (ImportSourceCache::Entry{2000, false}));
}

TEST_F(ImportSourceCacheTest, NeverTrimsProtectedFilesOrFilesOfThisRun)
{
    file(QStringLiteral("a.mp4"), 800);
    file(QStringLiteral("b.mp4"), 700);
    setIndex(
        QStringLiteral(
            R"({"a.mp4":{"lastAccessMs":1,"protected":true},"b.mp4":{"lastAccessMs":%1},"gone.mp3":{}})")
            .arg(sessionStart() + 5)
            .toUtf8()
            .constData());
    awaitTask(m_cache->enforceCap());
    EXPECT_TRUE(exists(QStringLiteral("a.mp4")));
    EXPECT_TRUE(exists(QStringLiteral("b.mp4")));
    EXPECT_EQ(m_cache->readIndex().keys().size(), 2);
}

TEST_F(ImportSourceCacheTest, AllocateReleaseAndDiscard)
{
    m_clock.advance(std::chrono::seconds(1));
    const QString path = m_cache->allocate(QStringLiteral("mp4"));
    EXPECT_TRUE(QFileInfo(path).isFile());
    EXPECT_EQ(QFileInfo(path).size(), 0);
    EXPECT_TRUE(QFileInfo(path).fileName().contains(
        QRegularExpression(QStringLiteral("^\\d+_0_\\d{1,5}\\.mp4$"))));
    const QString second = m_cache->allocate(QStringLiteral("mp3"));
    EXPECT_TRUE(QFileInfo(second).fileName().contains(QStringLiteral("_1_")));
    const QString name = QFileInfo(path).fileName();
    const qint64 allocatedAt = m_clock.now().toMSecsSinceEpoch();
    EXPECT_EQ(m_cache->readIndex().value(name), (ImportSourceCache::Entry{allocatedAt, true}));

    m_clock.advance(std::chrono::seconds(5));
    awaitTask(done(m_cache->touch(path)));
    EXPECT_EQ(m_cache->readIndex().value(name),
              (ImportSourceCache::Entry{allocatedAt + 5000, true}));
    awaitTask(m_cache->releaseAndTrim(path));
    EXPECT_EQ(m_cache->readIndex().value(name),
              (ImportSourceCache::Entry{allocatedAt + 5000, false}));
    EXPECT_TRUE(QFileInfo::exists(path)); // used in this run

    awaitTask(done(m_cache->discard(path)));
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_FALSE(m_cache->readIndex().contains(name));
    awaitTask(done(m_cache->discard(path))); // already gone: nothing fails
}

TEST_F(ImportSourceCacheTest, OperationsWithoutAnEntryCreateNone)
{
    const QString loose = file(QStringLiteral("loose.mp4"), 1);
    awaitTask(done(m_cache->markEvictable(loose)));
    awaitTask(done(m_cache->touch(loose)));
    awaitTask(
        done(m_cache->protect(QDir(m_cache->folder()).filePath(QStringLiteral("missing.mp4")))));
    EXPECT_TRUE(m_cache->readIndex().isEmpty());

    awaitTask(done(m_cache->protect(loose)));
    awaitTask(done(m_cache->markEvictable(loose)));
    const ImportSourceCache::Entry released =
        m_cache->readIndex().value(QStringLiteral("loose.mp4"));
    m_clock.advance(std::chrono::seconds(1));
    awaitTask(done(m_cache->markEvictable(loose)));
    EXPECT_EQ(m_cache->readIndex().value(QStringLiteral("loose.mp4")), released);
}

TEST_F(ImportSourceCacheTest, AdoptChecksFilesOfTheCacheOnly)
{
    const QString empty = file(QStringLiteral("empty.mp4"), 0);
    try {
        awaitTask(m_cache->adopt(empty));
        FAIL() << "an empty file was adopted";
    } catch (const FileSystemException &error) {
        EXPECT_STREQ(error.what(), "Import source is missing or empty");
        EXPECT_EQ(error.path(), empty);
    }
    EXPECT_THROW(
        awaitTask(m_cache->adopt(QDir(m_cache->folder()).filePath(QStringLiteral("none.mp4")))),
        FileSystemException);

    const QString elsewhere = QDir(m_dir.path()).filePath(QStringLiteral("elsewhere.mp4"));
    EXPECT_EQ(awaitTask(m_cache->adopt(elsewhere)), elsewhere);
    const QString full = file(QStringLiteral("full.mp4"), 1);
    EXPECT_EQ(awaitTask(m_cache->adopt(full)), full);
    EXPECT_TRUE(m_cache->readIndex().value(QStringLiteral("full.mp4")).isProtected);
    EXPECT_EQ(m_cache->readIndex().size(), 1);
}

TEST_F(ImportSourceCacheTest, WhatBelongsToTheCache)
{
    const QString folder = m_cache->folder();
    const std::pair<QString, bool> cases[] = {
        {folder + QStringLiteral("/a.mp4"), true},
        {folder + QStringLiteral("/sub/a.mp4"), true},
        {folder + QStringLiteral("/../import_source/a.mp4"), true},
        {folder, false},
        {folder + QStringLiteral("/"), false},
        {folder + QStringLiteral("_other/a.mp4"), false},
        {QString(), false},
        {QStringLiteral("https://cdn.example/a.mp4"), false},
        {QStringLiteral("http") + folder + QStringLiteral("/a.mp4"), false},
    };
    for (const auto &[path, belongs] : cases)
        EXPECT_EQ(m_cache->belongsToCache(path), belongs) << path.toStdString();
}

TEST_F(ImportSourceCacheTest, DamagedIndexReadsAsEmpty)
{
    for (const char *damaged :
         {R"({"a.mp4":{"lastAccessMs":1},"b.mp4":5})", R"([1])", "not json",
          R"({"a.mp4":{"lastAccessMs":"1"}})", R"({"a.mp4":{"protected":1}})"}) {
        setIndex(damaged);
        EXPECT_TRUE(m_cache->readIndex().isEmpty()) << damaged;
    }
    setIndex(R"({"a.mp4":{"lastAccessMs":1234.9}})");
    EXPECT_EQ(m_cache->readIndex().value(QStringLiteral("a.mp4")),
              (ImportSourceCache::Entry{1234, false}));
}

TEST_F(ImportSourceCacheTest, ReconcileReleasesEntriesNoLongerInUse)
{
    const QString kept = file(QStringLiteral("kept.mp4"), 1);
    file(QStringLiteral("stale.mp4"), 1);
    file(QStringLiteral("recent.mp4"), 1);
    setIndex(
        R"({"kept.mp4":{"lastAccessMs":10,"protected":true},"stale.mp4":{"lastAccessMs":10,"protected":true},)"
        R"("recent.mp4":{"lastAccessMs":500,"protected":true}})");
    awaitTask(m_cache->reconcile({kept, QStringLiteral("https://x/y.mp4")}, 100));
    const ImportSourceCache::Index index = m_cache->readIndex();
    EXPECT_TRUE(index.value(QStringLiteral("kept.mp4")).isProtected);
    EXPECT_EQ(index.value(QStringLiteral("stale.mp4")), (ImportSourceCache::Entry{10, false}));
    EXPECT_TRUE(index.value(QStringLiteral("recent.mp4")).isProtected);
}

TEST_F(ImportSourceCacheTest, AFolderThatCannotBeCreatedDisablesTheCache)
{
    const QString blocked = QDir(m_dir.path()).filePath(QStringLiteral("blocked"));
    velmo::testing::writeBytes(blocked, "a file where the folder would go");
    LogCapture log;
    ImportSourceCache cache(blocked, *m_preferences, m_clock);
    EXPECT_FALSE(cache.isEnabled());
    EXPECT_EQ(log.linesOf(QStringLiteral("ImportSourceCache")).size(), 1);
    const QString path = cache.allocate(QStringLiteral("mp4"));
    EXPECT_TRUE(QFileInfo(path).isFile());
    QFile::remove(path);
    awaitTask(cache.enforceCap());
    EXPECT_FALSE(m_preferences->containsKey(QLatin1String(ImportSourceCache::kIndexKey)));
}
