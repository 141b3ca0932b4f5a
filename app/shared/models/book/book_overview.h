#pragma once

// The server's overview of one book transcript: the transcript, its chapters, the book metadata
// and the saved reading position. The offline copy of the answer is read with `fromJson`; a
// copy that no longer reads is discarded by its caller.

#include "core/json/json_reader.h"
#include "core/json/json_writer.h"
#include "shared/models/book.h"
#include "shared/models/transcript/transcript.h"

#include <QList>
#include <QString>
#include <optional>

namespace velmo {

struct BookOverview
{
    Transcript transcript;
    // In the server's order; the key is required.
    QList<BookChapter> chapters;
    std::optional<TranscriptBook> book;
    std::optional<BookProgress> progress;

    bool operator==(const BookOverview &) const = default;
    static BookOverview fromJson(const json::Value &value);
    json::Object toJson() const;
    QString toString() const;
};

size_t qHash(const BookOverview &record, size_t seed = 0) noexcept;

} // namespace velmo
