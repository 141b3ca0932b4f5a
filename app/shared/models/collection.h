#pragma once

// A named group of the user's transcripts that the library shows as a folder. Transcripts carry
// the collection they belong to, and a collection answer may carry its transcripts; the local
// stores keep it nested in a transcript under "collection".

#include "core/json/json_reader.h"
#include "core/json/json_writer.h"
#include "core/time/date_time.h"
#include "core/utils/shared_optional.h"

#include <QList>
#include <QString>
#include <optional>

namespace velmo {

struct Transcript;

struct Collection
{
    qint64 id = 0;
    QString name;
    DateTime createdAt;
    DateTime updatedAt;
    bool isPublic = false;
    // The server's name for the kind of collection.
    std::optional<QString> type;
    std::optional<qint64> minAge;
    std::optional<qint64> maxAge;
    std::optional<QString> cover;
    // Where the answer includes them, in order.
    SharedOptional<QList<Transcript>> transcripts;
    std::optional<DateTime> lastPlayedAt;
    // As the server stores it; null for the default order.
    std::optional<QString> userSortPreference;
    // The library entry that stands for the collection.
    std::optional<qint64> libraryEntryId;

    bool operator==(const Collection &) const;
    static Collection fromJson(const json::Value &value);
    json::Object toJson() const;
    QString toString() const;
};

size_t qHash(const Collection &record, size_t seed = 0) noexcept;

} // namespace velmo
