#pragma once

// The answer of the version check, from which the application prompts for an update and
// downloads the Windows installer.

#include "core/json/json_reader.h"
#include "core/json/json_writer.h"
#include "shared/models/announcement/changelog.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace velmo {

struct AppVersionInfo
{
    QString latestVersion;
    // The version the application reported to the server.
    QString currentVersion;
    bool needUpdate = false;
    // A mandatory update is prompted for again even when its version was prompted for before.
    bool forceUpdate = false;
    QStringList features;
    QList<ChangelogSection> changelogSections;
    std::optional<QString> iosDownloadUrl;
    std::optional<QString> androidDownloadUrl;
    std::optional<QString> windowsDownloadUrl;
    std::optional<QString> updateDescription;

    bool operator==(const AppVersionInfo &) const = default;
    static AppVersionInfo fromJson(const json::Value &value);
    json::Object toJson() const;
    QString toString() const;
};

size_t qHash(const AppVersionInfo &record, size_t seed = 0) noexcept;

} // namespace velmo
