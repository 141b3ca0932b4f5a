#pragma once

// The release notes of one application version, shown once after an update to that version.

#include "core/json/json_reader.h"
#include "core/json/json_writer.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace velmo {

// One group of release notes.
struct ChangelogSection
{
    // When blank, readers derive a heading from `type`.
    QString title;
    QStringList items;
    // "new", "improvement", "fix", ...
    std::optional<QString> type;

    bool operator==(const ChangelogSection &) const = default;
    static ChangelogSection fromJson(const json::Value &value);
    json::Object toJson() const;
    QString toString() const;
};

size_t qHash(const ChangelogSection &record, size_t seed = 0) noexcept;

struct Changelog
{
    // The notes are shown only when this equals the running version.
    QString appVersion;
    // Plain entries, used when the sections give nothing to show.
    QStringList changelogs;
    QList<ChangelogSection> changelogSections;
    bool forceUpdate = false;

    bool operator==(const Changelog &) const = default;
    static Changelog fromJson(const json::Value &value);
    json::Object toJson() const;
    QString toString() const;
};

size_t qHash(const Changelog &record, size_t seed = 0) noexcept;

} // namespace velmo
