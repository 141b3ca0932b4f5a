// Announcements over the loopback server and the real dialog: one per call in the server's
// order, the buttons and what each reports, and where a call to action leads.

#include "notices_test_support.h"

#include "features/notices/announcement_service.h"

#include <gtest/gtest.h>

#include <QLabel>

namespace velmo {
namespace {

using testing::awaitTask;
using testing::ServerResponse;
using testing::waitUntil;

json::Object announcementJson(qint64 id, const char *key, json::Value ctaLabel = nullptr,
                              json::Value cta = nullptr)
{
    return json::Object{{"id", id},     {"key", key},          {"priority", 1},
                        {"title", key}, {"body", "Body text"}, {"ctaLabel", ctaLabel},
                        {"cta", cta},   {"imageUrl", nullptr}};
}

json::Object cta(const char *type, const char *value)
{
    return json::Object{{"type", type}, {"value", value}};
}

TEST(AnnouncementRouteTargetTest, AddsTheSourceToPathsAndNames)
{
    struct Case
    {
        const char *value;
        AnnouncementRouteTarget expected;
    };
    const QString source = QStringLiteral("announcement_spring");
    const QList<Case> cases = {
        {"/player?id=5", {QString(QStringLiteral("/player?id=5&source=") + source), {}, {}}},
        {"/player?source=old", {QString(QStringLiteral("/player?source=") + source), {}, {}}},
        {"/library", {QString(QStringLiteral("/library?source=") + source), {}, {}}},
        {"settings",
         {std::nullopt, QStringLiteral("settings"), {{QStringLiteral("source"), source}}}},
    };
    for (const Case &entry : cases) {
        SCOPED_TRACE(entry.value);
        const AnnouncementRouteTarget target =
            announcementRouteTarget(QString::fromUtf8(entry.value), QStringLiteral("spring"));
        EXPECT_EQ(target.location, entry.expected.location);
        EXPECT_EQ(target.name, entry.expected.name);
        EXPECT_EQ(target.query, entry.expected.query);
    }
}

class AnnouncementServiceTest : public testing::NoticesFixture
{
protected:
    void SetUp() override
    {
        NoticesFixture::SetUp();
        repository = std::make_unique<AnnouncementRepository>(*client);
        AnnouncementDialogServices services;
        services.capture = capture();
        services.canOpen = [this](QUrl address) -> QCoro::Task<bool> {
            asked.append(address.toString());
            co_return true;
        };
        services.openExternal = [this](QUrl address) -> QCoro::Task<void> {
            opened.append(address.toString());
            co_return;
        };
        services.navigate = [this](const AnnouncementRouteTarget &target) {
            targets.append(target);
        };
        service = std::make_unique<AnnouncementService>(*repository, session, services);
        server.on("POST", "/announcement/1/dismiss", {ServerResponse::envelope(json::Object{})});
    }

    void serve(json::Array active)
    {
        server.on("GET", "/announcement/active", {ServerResponse::envelope(std::move(active))});
    }

    // One home load: the dialog that opened is answered by `answer`; its title, or none when
    // none opened.
    std::optional<QString> homeLoad(const std::function<void(AnnouncementDialog &)> &answer)
    {
        bool done = false;
        auto run = [](QCoro::Task<void> task, bool *finished) -> QCoro::Task<void> {
            co_await std::move(task);
            *finished = true;
        };
        auto task = run(service->checkAndShow(window.get()), &done);
        AnnouncementDialog *dialog = nullptr;
        waitUntil([&] {
            return done || (dialog = window->findChild<AnnouncementDialog *>()) != nullptr;
        });
        std::optional<QString> title;
        if (dialog) {
            title = window->findChild<QLabel *>(QStringLiteral("announcementTitle"))->text();
            answer(*dialog);
        }
        awaitTask(std::move(task));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return title;
    }

    static void later(AnnouncementDialog &dialog) { click(dialog.primaryButton()); }
    static void dontShowAgain(AnnouncementDialog &dialog) { click(dialog.dismissButton()); }

    std::unique_ptr<AnnouncementRepository> repository;
    AnnouncementSessionStorage session;
    std::unique_ptr<AnnouncementService> service;
    QStringList asked;
    QStringList opened;
    QList<AnnouncementRouteTarget> targets;
};

TEST_F(AnnouncementServiceTest, ShowsOneNotYetShownAnnouncementPerCall)
{
    serve(json::Array{announcementJson(1, "first"), announcementJson(2, "second")});
    EXPECT_EQ(homeLoad(later), QStringLiteral("first"));
    EXPECT_EQ(homeLoad(later), QStringLiteral("second"));
    EXPECT_EQ(homeLoad(later), std::nullopt);
    EXPECT_EQ(server.requestsTo("/announcement/active").size(), 3);
    EXPECT_EQ(server.requestsTo("/announcement/active")[0].query(), QByteArray("platform=windows"));
    EXPECT_EQ(
        eventNames(),
        (QStringList{QStringLiteral("announcement_viewed"), QStringLiteral("announcement_later"),
                     QStringLiteral("announcement_viewed"), QStringLiteral("announcement_later")}));
    EXPECT_EQ(openPopups(), 0);
}

TEST_F(AnnouncementServiceTest, DontShowAgainSendsTheDismissalAndLaterDoesNot)
{
    serve(json::Array{announcementJson(1, "first")});
    homeLoad(later);
    EXPECT_TRUE(server.requestsTo("/announcement/1/dismiss").isEmpty());

    session = AnnouncementSessionStorage();
    events.clear();
    homeLoad(dontShowAgain);
    const QList<testing::RecordedRequest> dismissals = server.requestsTo("/announcement/1/dismiss");
    ASSERT_EQ(dismissals.size(), 1);
    EXPECT_EQ(dismissals[0].jsonBody(), json::Value(json::Object{}));
    ASSERT_EQ(eventNames(), (QStringList{QStringLiteral("announcement_viewed"),
                                         QStringLiteral("announcement_dismissed")}));
    EXPECT_EQ(
        events[1].properties,
        (json::Object{{"announcement_id", 1}, {"announcement_key", "first"}, {"has_cta", false}}));
}

TEST_F(AnnouncementServiceTest, AnActionWithoutALabelShowsLater)
{
    serve(json::Array{announcementJson(1, "first", "", cta("route", "/library"))});
    QString primary;
    homeLoad([&](AnnouncementDialog &dialog) {
        EXPECT_FALSE(dialog.offersAction());
        primary = dialog.primaryButton()->text();
        later(dialog);
    });
    EXPECT_EQ(primary, QStringLiteral("Later"));
    ASSERT_EQ(events.size(), 2);
    EXPECT_EQ(events[0].properties.at("has_cta"), json::Value(true));
    EXPECT_EQ(events[1].name, QStringLiteral("announcement_later"));
    EXPECT_TRUE(targets.isEmpty());
}

TEST_F(AnnouncementServiceTest, ARouteActionClosesTheDialogThenNavigatesWithItsSource)
{
    serve(json::Array{announcementJson(1, "spring", "Open", cta("route", "/player?id=5"))});
    homeLoad([](AnnouncementDialog &dialog) {
        EXPECT_EQ(dialog.primaryButton()->text(), QStringLiteral("Open"));
        click(dialog.primaryButton());
    });
    ASSERT_EQ(targets.size(), 1);
    EXPECT_EQ(targets[0].location, QStringLiteral("/player?id=5&source=announcement_spring"));
    EXPECT_EQ(eventNames(), (QStringList{QStringLiteral("announcement_viewed"),
                                         QStringLiteral("announcement_cta_clicked")}));
    EXPECT_EQ(events[1].properties.at("cta_value"), json::Value("/player?id=5"));
    EXPECT_EQ(openPopups(), 0);
}

TEST_F(AnnouncementServiceTest, OnlyHttpAddressesReachTheBrowser)
{
    serve(json::Array{announcementJson(1, "web", "Visit", cta("url", "https://example.test/a")),
                      announcementJson(2, "bad", "Run", cta("url", "file:///C:/evil.exe"))});
    homeLoad([](AnnouncementDialog &dialog) { click(dialog.primaryButton()); });
    EXPECT_EQ(opened, QStringList{QStringLiteral("https://example.test/a")});
    // A link that may not be opened leaves the record without an action: "Later" is shown.
    QString primary;
    homeLoad([&](AnnouncementDialog &dialog) {
        primary = dialog.primaryButton()->text();
        later(dialog);
    });
    EXPECT_EQ(primary, QStringLiteral("Later"));
    EXPECT_EQ(opened.size(), 1);
    EXPECT_EQ(openPopups(), 0);
}

TEST_F(AnnouncementServiceTest, AFailedFetchShowsNothing)
{
    server.on("GET", "/announcement/active", {ServerResponse::html(500, "<h1>down</h1>")});
    EXPECT_EQ(homeLoad(later), std::nullopt);
    EXPECT_TRUE(events.isEmpty());
}

} // namespace
} // namespace velmo
