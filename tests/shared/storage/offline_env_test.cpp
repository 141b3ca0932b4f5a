#include "shared/storage/offline_env.h"

#include "storage_test_util.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

namespace velmo {
namespace {

TEST(OfflineEnv, OpensTheAccountsThreeBoxesAndNamesItsFolders)
{
    struct Case
    {
        std::optional<QString> userId;
        QString segment;
    };
    const Case cases[] = {
        {std::nullopt, QStringLiteral("guest")},
        {QStringLiteral("usr_42-a"), QStringLiteral("usr_42-a")},
        {QStringLiteral("a.b@c d/é"), QStringLiteral("a_b_c_d__")},
    };
    for (const Case &entry : cases) {
        SCOPED_TRACE(entry.segment.toStdString());
        QTemporaryDir storage;
        QTemporaryDir files;
        BoxStore boxes(storage.path(), std::make_shared<TypeRegistry>());
        const OfflineEnv env = OfflineEnv::openForUser(boxes, files.path(), entry.userId);

        EXPECT_EQ(env.userId(), entry.userId);
        EXPECT_EQ(env.segment(), entry.segment);
        EXPECT_EQ(&env.downloads(), boxes.box(QStringLiteral("downloads_") + entry.segment));
        EXPECT_EQ(&env.transcripts(),
                  boxes.box(QStringLiteral("offline_transcripts_") + entry.segment));
        EXPECT_EQ(&env.contentSources(),
                  boxes.box(QStringLiteral("offline_content_sources_") + entry.segment));
        EXPECT_TRUE(QFileInfo::exists(env.downloads().filePath()));

        const QString root =
            QDir(files.path()).filePath(QStringLiteral("offline/") + entry.segment);
        EXPECT_EQ(env.paths().root, root);
        EXPECT_EQ(env.paths().media, root + QStringLiteral("/media"));
        EXPECT_EQ(env.paths().transcripts, root + QStringLiteral("/transcripts"));
    }
}

TEST(OfflineEnv, ABoxThatCannotBeOpenedFailsTheCall)
{
    QTemporaryDir storage;
    testing::writeBytes(QDir(storage.path()).filePath(QStringLiteral("offline_transcripts_u1.box")),
                        "not a box");
    BoxStore boxes(storage.path(), std::make_shared<TypeRegistry>());
    EXPECT_THROW(OfflineEnv::openForUser(boxes, storage.path(), QStringLiteral("u1")), BoxError);
}

} // namespace
} // namespace velmo
