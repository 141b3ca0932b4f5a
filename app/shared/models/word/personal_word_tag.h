#pragma once

// One of the user's own named tags over saved words and saved sentences (snips). The server's
// tag list sends the tags without their lists; the tags repository builds `wordIds` and
// `snipIds` from the answer's links before reading each tag.

#include "core/json/json_reader.h"
#include "core/json/json_writer.h"

#include <QList>
#include <QString>

namespace velmo {

struct PersonalWordTag
{
    qint64 id = 0;
    QString name;
    // Saved word ids, in the server's order; a word may stand twice.
    QList<qint64> wordIds;
    // Saved sentence (snip) ids, in the server's order.
    QList<qint64> snipIds;

    bool operator==(const PersonalWordTag &) const = default;
    // `id` (any number, cut to an integer) and `name` are required; a missing or null `wordIds`
    // or `snipIds` reads as empty.
    static PersonalWordTag fromJson(const json::Value &value);
    // `id`, `name`, `wordIds`, `snipIds`, in this order.
    json::Object toJson() const;
    // "PersonalWordTag(id: 3, name: verbs, wordIds: [1, 2], snipIds: [])".
    QString toString() const;
};

size_t qHash(const PersonalWordTag &record, size_t seed = 0) noexcept;

} // namespace velmo
