#include "shared/storage/small_preference_stores.h"
#include "shared/storage/web_article_overview_storage.h"

#include "storage_test_util.h"
#include "support/await_task.h"
#include "support/fake_clock.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <qcoro/qcorofuture.h>

using namespace velmo;
using velmo::testing::awaitTask;

using velmo::testing::done;

class SmallPreferenceStoresTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_preferences =
            PreferencesStore::open(QDir(m_dir.path()).filePath(QStringLiteral("preferences.json")));
    }

    QTemporaryDir m_dir;
    velmo::testing::FakeClock m_clock;
    std::unique_ptr<PreferencesStore> m_preferences;
};

TEST_F(SmallPreferenceStoresTest, ReviewPromptCountersAndAccountEligibility)
{
    ReviewPromptStorage storage(*m_preferences);
    EXPECT_EQ(storage.studyActions(), 0);
    EXPECT_EQ(storage.promptedVersion(), std::nullopt);
    for (int i = 0; i < 6; ++i)
        storage.incrementStudyAction();
    EXPECT_EQ(storage.studyActions(), 5);
    storage.markImported();
    awaitTask(storage.recordPrompted(1234, QStringLiteral("2.1.0")));
    awaitTask(storage.recordPrompted(5678, QStringLiteral("2.2.0")));
    EXPECT_EQ(storage.promptCount(), 2);

    awaitTask(storage.clearAccountEligibility());
    EXPECT_EQ(storage.studyActions(), 0);
    EXPECT_FALSE(storage.hasImported());
    EXPECT_EQ(storage.promptCount(), 2);
    EXPECT_EQ(storage.lastShownMs(), 5678);
    EXPECT_EQ(storage.promptedVersion(), QStringLiteral("2.2.0"));
}

TEST_F(SmallPreferenceStoresTest, ListsOfVersionsLinksAndPlatforms)
{
    ChangelogStorage changelog(*m_preferences);
    changelog.markVersionAsShown(QStringLiteral("1.0.0"));
    changelog.markVersionAsShown(QStringLiteral("1.1.0"));
    changelog.markVersionAsShown(QStringLiteral("1.0.0"));
    EXPECT_EQ(changelog.getShownVersions(),
              (QStringList{QStringLiteral("1.0.0"), QStringLiteral("1.1.0")}));
    EXPECT_TRUE(changelog.hasVersionBeenShown(QStringLiteral("1.1.0")));
    EXPECT_FALSE(changelog.hasVersionBeenShown(QStringLiteral("1.1")));

    LinkImportClipboardStorage links(*m_preferences);
    for (int i = 0; i <= 50; ++i)
        links.markHandledUrl(QStringLiteral("https://x/%1").arg(i));
    QStringList stored =
        m_preferences->getStringList(QStringLiteral("link_import_handled_clipboard_urls")).value();
    EXPECT_EQ(stored.size(), 50);
    EXPECT_EQ(stored.first(), QStringLiteral("https://x/50"));
    EXPECT_FALSE(links.hasHandledUrl(QStringLiteral("https://x/0")));
    links.markHandledUrl(QStringLiteral("  https://x/10 "));
    stored =
        m_preferences->getStringList(QStringLiteral("link_import_handled_clipboard_urls")).value();
    EXPECT_EQ(stored.first(), QStringLiteral("https://x/10"));
    EXPECT_EQ(stored.count(QStringLiteral("https://x/10")), 1);
    EXPECT_TRUE(links.hasHandledUrl(QStringLiteral(" https://x/10")));
    m_preferences->setStringList(QStringLiteral("link_import_handled_clipboard_urls"), {QString()});
    EXPECT_FALSE(links.hasHandledUrl(QStringLiteral("   ")));
    links.markHandledUrl(QStringLiteral("  "));
    EXPECT_EQ(m_preferences->getStringList(QStringLiteral("link_import_handled_clipboard_urls")),
              QStringList{QString()});

    VolatileSourceNoticeStorage notices(*m_preferences);
    notices.markSeen(QStringLiteral("douyin"));
    notices.markSeen(QStringLiteral("tiktok"));
    notices.markSeen(QStringLiteral("douyin"));
    EXPECT_EQ(m_preferences->getStringList(QStringLiteral("volatile_source_notice_seen_platforms")),
              (QStringList{QStringLiteral("douyin"), QStringLiteral("tiktok")}));
    EXPECT_TRUE(notices.hasSeen(QStringLiteral("tiktok")));
    notices.clear();
    EXPECT_FALSE(notices.hasSeen(QStringLiteral("tiktok")));
}

TEST_F(SmallPreferenceStoresTest, ColoursPositionsAndListenListProgress)
{
    PreferencesStore *preferences = m_preferences.get();
    SubtitleExportColorStorage colours(
        [preferences]() -> QCoro::Task<PreferencesStore *> { co_return preferences; });
    EXPECT_EQ(awaitTask(colours.getOriginalColor()), 0xFF1A1A1Au);
    EXPECT_EQ(awaitTask(colours.getTranslationColor()), 0xFF6B6B6Bu);
    awaitTask(colours.saveTranslationColor(0x80FF0000u));
    EXPECT_EQ(m_preferences->getInt(QStringLiteral("subtitle_export_translation_color")),
              0x80FF0000LL);
    EXPECT_EQ(awaitTask(colours.getTranslationColor()), 0x80FF0000u);

    VideoStorage videos(*m_preferences);
    EXPECT_EQ(videos.getLastPosition(QStringLiteral("42")), std::nullopt);
    EXPECT_TRUE(awaitTask(videos.addLastPosition(QStringLiteral("42"), 95)));
    EXPECT_EQ(m_preferences->getInt(QStringLiteral("video_last_position:42")), 95);

    ListenListStorage lists(*m_preferences, m_clock);
    awaitTask(done(lists.savePlaybackProgress(7, 42, QStringLiteral("Episode"), 30, 600)));
    EXPECT_EQ(lists.getPlaybackProgress(7),
              (ListenListPlaybackProgress{42, QStringLiteral("Episode"), 30, 600,
                                          m_clock.now().toMSecsSinceEpoch()}));
    const QString key = QStringLiteral("listen_list_playback_progress:7");
    const std::pair<const char *, std::optional<ListenListPlaybackProgress>> cases[] = {
        {R"({"transcriptId":42,"position":12.9})",
         ListenListPlaybackProgress{42, QString(), 12, 0, 0}},
        {R"({"position":12})", std::nullopt},
        {R"({"transcriptId":42,"transcriptName":5})", std::nullopt},
        {"[1]", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto &[stored, expected] : cases) {
        m_preferences->setString(key, QLatin1String(stored));
        EXPECT_EQ(lists.getPlaybackProgress(7), expected) << stored;
    }
    lists.clearPlaybackProgress(7);
    EXPECT_FALSE(m_preferences->containsKey(key));
}

class WebArticleOverviewStorageTest : public SmallPreferenceStoresTest
{
protected:
    static json::Object overview(const json::Value &transcriptId, const char *userId,
                                 const char *source = "web_article")
    {
        return json::parse(
                   QStringLiteral(
                       R"({"transcript":{"id":%1,"userId":"%2","languageHints":["en"]},)"
                       R"("chapters":[{"title":"One"}],"book":{"source":"%3","language":"en"},)"
                       R"("progress":{"chapter":1}})")
                       .arg(QString::fromUtf8(json::toText(transcriptId)), QLatin1String(userId),
                            QLatin1String(source))
                       .toUtf8())
            .get_object();
    }
};

TEST_F(WebArticleOverviewStorageTest, OnlyTheOwnersWebArticleIsStoredAndHandedOut)
{
    WebArticleOverviewStorage storage(*m_preferences);
    awaitTask(storage.save(QStringLiteral("A"), 42, overview(42, "A", "epub")));
    awaitTask(storage.save(QStringLiteral("A"), 42, overview(42, "B")));
    awaitTask(storage.save(QStringLiteral("A"), 42, overview(json::Value("42"), "A")));
    json::Object withoutBook = overview(42, "A");
    withoutBook.erase("book");
    awaitTask(storage.save(QStringLiteral("A"), 42, withoutBook));
    EXPECT_TRUE(m_preferences->keys().isEmpty());

    awaitTask(storage.save(QStringLiteral("A"), 42, overview(42.0, "A")));
    EXPECT_EQ(m_preferences->keys(), QStringList{QStringLiteral("web_article_overview:A:42")});
    EXPECT_EQ(awaitTask(storage.read(QStringLiteral("A"), 42)), overview(42.0, "A"));

    m_preferences->setString(WebArticleOverviewStorage::keyOf(QStringLiteral("A"), 43),
                             QString::fromUtf8(json::toText(overview(43, "B"))));
    EXPECT_EQ(awaitTask(storage.read(QStringLiteral("A"), 43)), std::nullopt);
    m_preferences->setString(WebArticleOverviewStorage::keyOf(QStringLiteral("A"), 44),
                             QStringLiteral("{broken"));
    EXPECT_EQ(awaitTask(storage.read(QStringLiteral("A"), 44)), std::nullopt);

    awaitTask(storage.updateProgress(QStringLiteral("A"), 99, json::Object{{"chapter", 3}}));
    EXPECT_FALSE(
        m_preferences->containsKey(WebArticleOverviewStorage::keyOf(QStringLiteral("A"), 99)));
    awaitTask(storage.updateProgress(QStringLiteral("A"), 42, json::Object{{"chapter", 3}}));
    EXPECT_EQ(awaitTask(storage.read(QStringLiteral("A"), 42))->at("progress"),
              (json::Object{{"chapter", 3}}));
    awaitTask(storage.remove(QStringLiteral("A"), 42));
    EXPECT_EQ(awaitTask(storage.read(QStringLiteral("A"), 42)), std::nullopt);
}

TEST_F(WebArticleOverviewStorageTest, TranscriptWideRemovalAndLanguageTouchOnlyMatchingEntries)
{
    WebArticleOverviewStorage storage(*m_preferences);
    for (const auto &[user, id] :
         {std::pair("A", 7), std::pair("B", 7), std::pair("A", 17), std::pair("A", 70)})
        awaitTask(storage.save(QLatin1String(user), id, overview(id, user)));
    // Stored under A's key but B's: neither changed nor handed out.
    m_preferences->setString(QStringLiteral("web_article_overview:C:7"),
                             QString::fromUtf8(json::toText(overview(7, "B"))));

    awaitTask(storage.updateLanguage(7, QStringLiteral("fr")));
    for (const char *user : {"A", "B"}) {
        const json::Object changed = *awaitTask(storage.read(QLatin1String(user), 7));
        EXPECT_EQ(changed.at("transcript").at("languageHints"), json::Array{"fr"});
        EXPECT_EQ(changed.at("book").at("language"), "fr");
        EXPECT_EQ(changed.at("chapters"), overview(7, user).at("chapters"));
        EXPECT_EQ(changed.at("progress"), overview(7, user).at("progress"));
    }
    EXPECT_EQ(*awaitTask(storage.read(QStringLiteral("A"), 17)), overview(17, "A"));
    EXPECT_EQ(*awaitTask(storage.read(QStringLiteral("A"), 70)), overview(70, "A"));
    EXPECT_EQ(
        json::parse(m_preferences->getString(QStringLiteral("web_article_overview:C:7"))->toUtf8()),
        json::Value(overview(7, "B")));

    awaitTask(storage.removeTranscript(7));
    EXPECT_EQ(m_preferences->keys().size(), 2);
    EXPECT_TRUE(
        m_preferences->containsKey(WebArticleOverviewStorage::keyOf(QStringLiteral("A"), 17)));
    EXPECT_TRUE(
        m_preferences->containsKey(WebArticleOverviewStorage::keyOf(QStringLiteral("A"), 70)));
}
