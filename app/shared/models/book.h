#pragma once

// Book metadata of a book or web-article transcript, as far as transcripts use it. Like the
// content-source records it keeps the object it was read from and writes it back unchanged
// apart from `source`.

#include "core/json/json_reader.h"
#include "core/json/json_writer.h"
#include "core/json/shared_object.h"

#include <QString>

#include <optional>

namespace velmo {

struct TranscriptBook
{
    // "web_article" marks an imported web article.
    std::optional<QString> source;
    json::SharedObject members;

    bool operator==(const TranscriptBook &other) const { return toJson() == other.toJson(); }
    static TranscriptBook fromJson(const json::Value &value);
    json::Object toJson() const;
    QString toString() const;
};

} // namespace velmo
