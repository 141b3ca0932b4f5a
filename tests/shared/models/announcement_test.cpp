#include "model_test_support.h"
#include "shared/models/announcement/announcement.h"
#include "shared/models/announcement/app_version_info.h"
#include "shared/models/announcement/changelog.h"

#include <gtest/gtest.h>

using namespace velmo;
using namespace velmo::testing;

namespace {

Announcement announcementWithCta(const char *type, const char *value)
{
    const QByteArray text =
        QByteArray(
            R"({"id":1,"key":"k","priority":0,"title":"t","body":"b","ctaLabel":"Go","cta":{"type":")") +
        type + R"(","value":")" + value + R"("}})";
    return Announcement::fromJson(json::parse(text));
}

} // namespace

TEST(Announcement, ReadsAndWritesBackWithOrWithoutAnAction)
{
    const char text[] =
        R"({"id":12,"key":"spring_sale_2026","priority":10,"title":"Spring offer","body":"Half price this week.",)"
        R"("ctaLabel":"See plans","cta":{"type":"route","value":"/membership"},"imageUrl":"https://cdn.example.com/a/12.png"})";
    const Announcement announcement = readJson<Announcement>(text);
    EXPECT_EQ(announcement.cta,
              (AnnouncementCta{QStringLiteral("route"), QStringLiteral("/membership")}));
    EXPECT_EQ(writtenText(announcement), QByteArray(text));
    EXPECT_EQ(Announcement::fromJson(json::Value(announcement.toJson())), announcement);
    EXPECT_TRUE(announcement.toString().contains(
        QStringLiteral("cta: AnnouncementCta(type: route, value: /membership)")));

    const auto bare =
        readJson<Announcement>(R"({"id":3.0,"key":"k","priority":-1,"title":"t","body":"b"})");
    EXPECT_FALSE(bare.cta || bare.ctaLabel);
    EXPECT_EQ(
        writtenText(bare),
        QByteArray(
            R"({"id":3,"key":"k","priority":-1,"title":"t","body":"b","ctaLabel":null,"cta":null,"imageUrl":null})"));
}

TEST(Announcement, OnlyWebAddressesAreOpenableLinks)
{
    const struct
    {
        const char *type;
        const char *value;
        bool kept;
    } cases[] = {
        {"url", "https://www.example.com/plans", true},
        {"url", "http://www.example.com/plans", true},
        {"url", "HTTPS://www.example.com/", true},
        {"url", "file:///C:/Windows/System32/calc.exe", false},
        {"url", "javascript:alert(1)", false},
        {"url", "ms-settings:privacy", false},
        {"url", "mailto:help@example.com", false},
        {"url", "https://", false},
        {"url", "/relative/path", false},
        {"url", "", false},
        {"route", "/membership", true},
        {"route", "settings", true},
        {"other", "whatever:here", true},
    };
    for (const auto &entry : cases) {
        SCOPED_TRACE(std::string(entry.type) + " " + entry.value);
        const Announcement read = announcementWithCta(entry.type, entry.value);
        EXPECT_EQ(read.cta.has_value(), entry.kept);
        EXPECT_EQ(read.ctaLabel, QStringLiteral("Go"));
    }
}

TEST(Changelog, SectionsAndDefaults)
{
    const char text[] =
        R"({"appVersion":"2.4.0","changelogs":["Faster start"],"changelogSections":[{"title":"New","items":["Word book tags","Paged reader"],)"
        R"("type":"new"},{"title":"","items":[],"type":"fix"}],"forceUpdate":true})";
    const Changelog changelog = readJson<Changelog>(text);
    ASSERT_EQ(changelog.changelogSections.size(), 2);
    EXPECT_EQ(changelog.changelogSections[0].items.size(), 2);
    EXPECT_EQ(writtenText(changelog), QByteArray(text));

    const auto bare = readJson<Changelog>(R"({"appVersion":"2.4.0"})");
    EXPECT_TRUE(bare.changelogs.isEmpty() && bare.changelogSections.isEmpty());
    EXPECT_FALSE(bare.forceUpdate);
    EXPECT_EQ(
        writtenText(bare),
        QByteArray(
            R"({"appVersion":"2.4.0","changelogs":[],"changelogSections":[],"forceUpdate":false})"));

    const auto section = readJson<ChangelogSection>(R"({"title":"Fixes"})");
    EXPECT_TRUE(section.items.isEmpty());
    EXPECT_FALSE(section.type);
    EXPECT_EQ(section.toString(),
              QStringLiteral("ChangelogSection(title: Fixes, items: [], type: null)"));
}

TEST(AppVersionInfo, VersionAnswer)
{
    const char text[] =
        R"({"latestVersion":"2.5.0","currentVersion":"2.4.0","needUpdate":true,"forceUpdate":false,)"
        R"("features":["Read-aloud voices","Faster import"],"changelogSections":[{"title":"New","items":["Voices"],"type":"new"}],)"
        R"("iosDownloadUrl":null,"androidDownloadUrl":null,"windowsDownloadUrl":"https://dl.example.com/velmorakinto-2.5.0.exe",)"
        R"("updateDescription":"Voices and speed."})";
    const AppVersionInfo info = readJson<AppVersionInfo>(text);
    EXPECT_EQ(writtenText(info), QByteArray(text));
    EXPECT_EQ(AppVersionInfo::fromJson(json::Value(info.toJson())), info);

    AppVersionInfo reordered = info;
    std::swap(reordered.features[0], reordered.features[1]);
    EXPECT_NE(reordered, info);

    const auto minimal = readJson<AppVersionInfo>(
        R"({"latestVersion":"2.5.0","currentVersion":"2.5.0","needUpdate":false})");
    EXPECT_FALSE(minimal.forceUpdate);
    EXPECT_TRUE(minimal.features.isEmpty() && minimal.changelogSections.isEmpty());
    EXPECT_FALSE(minimal.windowsDownloadUrl);
}

TEST(AnnouncementRecords, BadInputs)
{
    expectEachFails({
        {"announcement without body",
         reading<Announcement>(R"({"id":1,"key":"k","priority":0,"title":"t"})"), Failure::type,
         "body"},
        {"priority as text",
         reading<Announcement>(R"({"id":1,"key":"k","priority":"high","title":"t","body":"b"})"),
         Failure::type},
        {"action as text",
         reading<Announcement>(
             R"({"id":1,"key":"k","priority":0,"title":"t","body":"b","cta":"/x"})"),
         Failure::type},
        {"action without value",
         reading<Announcement>(
             R"({"id":1,"key":"k","priority":0,"title":"t","body":"b","cta":{"type":"url"}})"),
         Failure::type},
        {"changelog without version", reading<Changelog>(R"({"changelogs":[]})"), Failure::type},
        {"number among notes", reading<Changelog>(R"({"appVersion":"1","changelogs":["a",2]})"),
         Failure::type},
        {"section as text", reading<Changelog>(R"({"appVersion":"1","changelogSections":["New"]})"),
         Failure::type},
        {"section without title",
         reading<Changelog>(R"({"appVersion":"1","changelogSections":[{"items":[]}]})"),
         Failure::type},
        {"version answer without needUpdate",
         reading<AppVersionInfo>(R"({"latestVersion":"2","currentVersion":"1"})"), Failure::type,
         "needUpdate"},
        {"needUpdate as text",
         reading<AppVersionInfo>(
             R"({"latestVersion":"2","currentVersion":"1","needUpdate":"true"})"),
         Failure::type},
        {"number among features",
         reading<AppVersionInfo>(
             R"({"latestVersion":"2","currentVersion":"1","needUpdate":true,"features":[1]})"),
         Failure::type},
    });
}
