// Release notes: the resolution of structured and flat notes as one table, and the once-per-
// version rule over the loopback server and a real preferences file.

#include "notices_test_support.h"

#include "features/notices/changelog_content.h"
#include "features/notices/changelog_service.h"
#include "shared/storage/small_preference_stores.h"

#include <gtest/gtest.h>

namespace velmo {
namespace {

using testing::awaitTask;
using testing::ServerResponse;
using testing::waitUntil;

using Sections = QList<ResolvedChangelogSection>;

ResolvedChangelogSection section(std::optional<QString> title, QStringList items)
{
    return {std::move(title), std::move(items)};
}

ChangelogSection structured(QString title, QStringList items,
                            std::optional<QString> type = std::nullopt)
{
    return {std::move(title), std::move(items), std::move(type)};
}

struct ResolveCase
{
    const char *name;
    QList<ChangelogSection> sections;
    QStringList entries;
    std::optional<QString> fallback;
    Sections expected;
};

TEST(ChangelogSectionsTest, ResolvesStructuredAndFlatNotes)
{
    const QString fallback = QStringLiteral("New Features:");
    const QList<ResolveCase> cases = {
        {"headers with colons and English names",
         {},
         {QStringLiteral("新增："), QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("fix"),
          QStringLiteral("C")},
         std::nullopt,
         {section(QStringLiteral("新增"), {QStringLiteral("A"), QStringLiteral("B")}),
          section(QStringLiteral("修复"), {QStringLiteral("C")})}},
        {"a packed entry keeps a quoted comma",
         {},
         {QStringLiteral("{\"first\", \"second, with comma\"}")},
         std::nullopt,
         {section(std::nullopt, {QStringLiteral("first"), QStringLiteral("second, with comma")})}},
        {"entries before the first header take the fallback title",
         {},
         {QStringLiteral("A"), QStringLiteral("Improvement:"), QStringLiteral("B")},
         fallback,
         {section(fallback, {QStringLiteral("A")}),
          section(QStringLiteral("优化"), {QStringLiteral("B")})}},
        {"a header without items makes no section; capitals and plurals are items",
         {},
         {QStringLiteral("New"), QStringLiteral("修复，"), QStringLiteral("FIX"),
          QStringLiteral("fixes"), QStringLiteral("优化")},
         std::nullopt,
         {section(QStringLiteral("修复"), {QStringLiteral("FIX"), QStringLiteral("fixes")})}},
        {"commas, quotes and blanks are trimmed away",
         {},
         {QStringLiteral(",, \"quoted\" ,"), QStringLiteral("   "), QStringLiteral("\"\""),
          QStringLiteral("{,}")},
         std::nullopt,
         {section(std::nullopt, {QStringLiteral("quoted")})}},
        {"blank structured sections fall back to the flat entries",
         {structured(QStringLiteral("Fixes"), {QStringLiteral(" "), QStringLiteral(",,")})},
         {QStringLiteral("A")},
         std::nullopt,
         {section(std::nullopt, {QStringLiteral("A")})}},
        {"an empty structured title takes its type's header title",
         {structured(QStringLiteral("  "), {QStringLiteral(" x ")}, QStringLiteral("fix")),
          structured(QString(), {QStringLiteral("y")}, QStringLiteral("other")),
          structured(QStringLiteral(" Own "), {QStringLiteral("z")}, QStringLiteral("new"))},
         {QStringLiteral("ignored")},
         fallback,
         {section(QStringLiteral("修复"), {QStringLiteral("x")}),
          section(std::nullopt, {QStringLiteral("y")}),
          section(QStringLiteral("Own"), {QStringLiteral("z")})}},
    };
    for (const ResolveCase &entry : cases) {
        SCOPED_TRACE(entry.name);
        EXPECT_EQ(resolveChangelogSections(entry.sections, entry.entries, entry.fallback),
                  entry.expected);
    }
}

TEST(ChangelogSectionsTest, ContentShowsNothingWithoutSections)
{
    const ChangelogContent empty({}, {QStringLiteral("fix")}, std::nullopt, 16);
    EXPECT_TRUE(empty.sections().isEmpty());
    EXPECT_TRUE(empty.isHidden());
    const ChangelogContent shown({}, {QStringLiteral("A")}, QStringLiteral("T"), 0);
    EXPECT_EQ(shown.findChildren<QWidget *>(QStringLiteral("changelogSectionTitle")).size(), 1);
}

class ChangelogServiceTest : public testing::NoticesFixture
{
protected:
    void SetUp() override
    {
        NoticesFixture::SetUp();
        repository = std::make_unique<ChangelogRepository>(*client);
        service =
            std::make_unique<ChangelogService>(*repository, *preferences, QStringLiteral("2.3.4"));
    }

    void serveNotes(const QString &version)
    {
        server.on(
            "GET", "/changelog",
            {ServerResponse::envelope(json::Object{{"appVersion", json::fromQString(version)},
                                                   {"changelogs", json::Array{"新增", "A"}}})});
    }

    // Runs one home load's check, closing the dialog as soon as it shows; whether it showed.
    bool homeLoad()
    {
        auto task = service->checkAndShowChangelog(window.get());
        bool shown = false;
        const auto closeWhenShown = [&] {
            const PopupLayer *layer = PopupLayer::find(window.get());
            if (layer && layer->top() && layer->top()->content() &&
                layer->top()->content()->findChild<ChangelogContent *>()) {
                shown = true;
                layer->top()->complete(std::nullopt);
            }
        };
        auto *poll = new QTimer(window.get());
        QObject::connect(poll, &QTimer::timeout, poll, closeWhenShown);
        poll->start(0);
        awaitTask(std::move(task));
        delete poll;
        return shown;
    }

    std::unique_ptr<ChangelogRepository> repository;
    std::unique_ptr<ChangelogService> service;
};

TEST_F(ChangelogServiceTest, FirstLaunchNeverShowsTheInstalledVersionsNotes)
{
    serveNotes(QStringLiteral("2.3.4"));
    awaitTask(service->initializeForLaunch(true));
    EXPECT_FALSE(homeLoad());
    EXPECT_TRUE(server.requestsTo("/changelog").isEmpty());
}

TEST_F(ChangelogServiceTest, AfterAnUpdateShowsOncePerVersionEvenWhenClosedAtOnce)
{
    serveNotes(QStringLiteral("2.3.4"));
    awaitTask(service->initializeForLaunch(false));
    EXPECT_TRUE(homeLoad());
    EXPECT_TRUE(ChangelogStorage(*preferences).hasVersionBeenShown(QStringLiteral("2.3.4")));
    EXPECT_FALSE(homeLoad());
    EXPECT_EQ(server.requestsTo("/changelog").size(), 1);
}

TEST_F(ChangelogServiceTest, OtherVersionsNotesOrAFailedFetchShowAndMarkNothing)
{
    server.on("GET", "/changelog",
              {ServerResponse::envelope(
                   json::Object{{"appVersion", "2.3.3"}, {"changelogs", json::Array{"A"}}}),
               ServerResponse::html(502, "<h1>bad gateway</h1>")});
    EXPECT_FALSE(homeLoad());
    EXPECT_FALSE(homeLoad());
    EXPECT_EQ(server.requestsTo("/changelog").size(), 2);
    EXPECT_TRUE(ChangelogStorage(*preferences).getShownVersions().isEmpty());
}

} // namespace
} // namespace velmo
