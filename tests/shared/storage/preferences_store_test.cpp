#include "shared/storage/preferences_store.h"

#include "storage_test_util.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <limits>

using namespace velmo;
using velmo::testing::entriesOf;
using velmo::testing::finishes;
using velmo::testing::LogCapture;
using velmo::testing::readBytes;
using velmo::testing::writeBytes;

class PreferencesTest : public ::testing::Test
{
protected:
    QString support() const { return QDir(m_dir.path()).filePath(QStringLiteral("support")); }
    QString file() const
    {
        return QDir(support()).filePath(QLatin1String(PreferencesStore::kFileName));
    }
    std::unique_ptr<PreferencesStore> openResilient() const
    {
        return openSharedPreferencesResilient([this] { return support(); });
    }

    QTemporaryDir m_dir;
};

TEST_F(PreferencesTest, ValuesRoundTripWithTheirExactKinds)
{
    {
        auto store = openResilient();
        store->setBool(QStringLiteral("flag"), true);
        store->setInt(QStringLiteral("count"), std::numeric_limits<qint64>::max());
        store->setDouble(QStringLiteral("whole"), 2.0);
        store->setDouble(QStringLiteral("ratio"), 0.1);
        store->setString(QStringLiteral("text"), QStringLiteral("Grüße \"quoted\"\n你好"));
        store->setString(QStringLiteral("digits"), QStringLiteral("42"));
        store->setStringList(QStringLiteral("list"), {QStringLiteral("a"), QString()});
        ASSERT_TRUE(finishes(store->setStringList(QStringLiteral("empty"), {})));
    }
    auto store = openResilient();
    EXPECT_EQ(store->getBool(QStringLiteral("flag")), true);
    EXPECT_EQ(store->getInt(QStringLiteral("count")), std::numeric_limits<qint64>::max());
    EXPECT_EQ(store->getDouble(QStringLiteral("whole")), 2.0);
    EXPECT_EQ(store->getDouble(QStringLiteral("ratio")), 0.1);
    EXPECT_EQ(store->getString(QStringLiteral("text")), QStringLiteral("Grüße \"quoted\"\n你好"));
    EXPECT_EQ(store->getStringList(QStringLiteral("list")),
              (QStringList{QStringLiteral("a"), QString()}));
    EXPECT_EQ(store->getStringList(QStringLiteral("empty")), QStringList());

    // A value read as another kind is absent.
    EXPECT_EQ(store->getString(QStringLiteral("count")), std::nullopt);
    EXPECT_EQ(store->getInt(QStringLiteral("digits")), std::nullopt);
    EXPECT_EQ(store->getInt(QStringLiteral("whole")), std::nullopt);
    EXPECT_EQ(store->getDouble(QStringLiteral("count")), std::nullopt);
    EXPECT_EQ(store->getBool(QStringLiteral("count")), std::nullopt);
    EXPECT_EQ(store->getStringList(QStringLiteral("text")), std::nullopt);
    EXPECT_EQ(store->getString(QStringLiteral("missing")), std::nullopt);

    EXPECT_THROW(store->setDouble(QStringLiteral("bad"), std::numeric_limits<double>::quiet_NaN()),
                 PreferencesError);
}

TEST_F(PreferencesTest, ChangesOfOneTurnAreOneAtomicCommit)
{
    auto store = openResilient();
    const QFuture<void> first = store->setString(QStringLiteral("a"), QStringLiteral("1"));
    const QFuture<void> second = store->setInt(QStringLiteral("b"), 2);
    store->remove(QStringLiteral("a"));
    EXPECT_EQ(store->getString(QStringLiteral("a")), std::nullopt); // reads see every write at once
    EXPECT_FALSE(QFileInfo::exists(file())); // nothing written on this thread
    ASSERT_TRUE(finishes(second));
    EXPECT_TRUE(first.isFinished());
    EXPECT_EQ(readBytes(file()), QByteArray(R"({"b":2})"));
    EXPECT_EQ(entriesOf(support()), QStringList{QLatin1String(PreferencesStore::kFileName)});

    // Values of kinds the store does not read are kept as they are.
    writeBytes(file(), R"({"nested":{"x":[1,2.5]},"numbers":[1,2],"gone":null,"b":2})");
    store = openResilient();
    EXPECT_EQ(store->keys(), (QStringList{QStringLiteral("b"), QStringLiteral("nested"),
                                          QStringLiteral("numbers")}));
    ASSERT_TRUE(finishes(store->setBool(QStringLiteral("c"), false)));
    EXPECT_EQ(readBytes(file()),
              QByteArray(R"({"b":2,"c":false,"nested":{"x":[1,2.5]},"numbers":[1,2]})"));
}

TEST_F(PreferencesTest, AFailedWriteReachesTheCaller)
{
    // A file where the folder should be: the preferences cannot be written.
    writeBytes(support(), "not a folder");
    auto store = PreferencesStore::open(file());
    QFuture<void> written = store->setString(QStringLiteral("k"), QStringLiteral("v"));
    ASSERT_TRUE(finishes(written));
    EXPECT_THROW(written.waitForFinished(), PreferencesError);
    EXPECT_EQ(store->getString(QStringLiteral("k")), QStringLiteral("v"));
}

TEST_F(PreferencesTest, AnUnreadableFileIsSetAsideAndTheStoreStartsEmpty)
{
    const std::pair<const char *, QByteArray> cases[] = {
        {"invalid bytes", QByteArray("\xff\xfe{\"session\":", 12)},
        {"not an object", QByteArray("[1,2,3]")},
        {"empty file", QByteArray()},
    };
    for (const auto &[label, bytes] : cases) {
        SCOPED_TRACE(label);
        writeBytes(file() + QStringLiteral(".corrupt"), "an earlier copy");
        writeBytes(file(), bytes);
        LogCapture log;
        auto store = openResilient();
        EXPECT_TRUE(store->keys().isEmpty());
        EXPECT_EQ(readBytes(file() + QStringLiteral(".corrupt")), bytes);
        EXPECT_FALSE(QFileInfo::exists(file()));
        EXPECT_TRUE(
            log.contains(QStringLiteral("bootstrap: Deleted corrupt prefs file: ") + file()));

        ASSERT_TRUE(finishes(store->setString(QStringLiteral("k"), QStringLiteral("v"))));
        EXPECT_EQ(PreferencesStore::open(file())->getString(QStringLiteral("k")),
                  QStringLiteral("v"));
    }
}

TEST_F(PreferencesTest, AnUnreadableFileThatCannotBeCopiedAsideIsKeptAndNothingIsReportedSaved)
{
    const QByteArray bytes("\xff\xfe{\"session\":", 12);
    writeBytes(file(), bytes);
    // A folder where the copy should go: the copy fails.
    const QString corrupt = file() + QStringLiteral(".corrupt");
    writeBytes(QDir(corrupt).filePath(QStringLiteral("inside")), "in the way");
    {
        LogCapture log;
        auto store = openResilient();
        EXPECT_TRUE(store->keys().isEmpty());
        EXPECT_TRUE(log.contains(QStringLiteral("bootstrap: Kept corrupt prefs file")))
            << log.lines().join(QLatin1Char('\n')).toStdString();
        EXPECT_FALSE(log.contains(QStringLiteral("Deleted corrupt prefs file")));

        // Writes change memory but answer failure, and the file stays as it was.
        QFuture<void> written = store->setString(QStringLiteral("k"), QStringLiteral("v"));
        ASSERT_TRUE(finishes(written));
        EXPECT_THROW(written.waitForFinished(), PreferencesError);
        EXPECT_EQ(store->getString(QStringLiteral("k")), QStringLiteral("v"));
        store->setBool(QStringLiteral("flag"), true);
        EXPECT_FALSE(store->flush());
        EXPECT_EQ(readBytes(file()), bytes);
    }
    EXPECT_EQ(readBytes(file()), bytes);

    // The next start tries again and, with the way clear, sets the file aside.
    ASSERT_TRUE(QDir(corrupt).removeRecursively());
    auto store = openResilient();
    EXPECT_TRUE(store->keys().isEmpty());
    EXPECT_EQ(readBytes(corrupt), bytes);
    EXPECT_FALSE(QFileInfo::exists(file()));
    ASSERT_TRUE(finishes(store->setString(QStringLiteral("k"), QStringLiteral("v"))));
    EXPECT_EQ(PreferencesStore::open(file())->getString(QStringLiteral("k")), QStringLiteral("v"));
}

TEST_F(PreferencesTest, AMissingFileOpensEmptyWithoutRecovery)
{
    LogCapture log;
    auto store = openResilient();
    EXPECT_TRUE(store->keys().isEmpty());
    EXPECT_TRUE(log.linesOf(QStringLiteral("bootstrap")).isEmpty())
        << log.lines().join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(QFileInfo::exists(file() + QStringLiteral(".corrupt")));
}
