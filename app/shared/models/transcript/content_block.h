#pragma once

// Stretches of a transcript that the server classified (main content, advertisement, ...), and
// its answer while it detects them. Playback skips the hidden blocks.

#include "core/json/json_reader.h"
#include "core/json/json_writer.h"

#include <QList>
#include <QString>

#include <optional>

namespace velmo {

enum class TranscriptContentBlockKind { mainContent, advertisement, nonContent, uncertain };
enum class TranscriptContentBlockGenerationStatus { processing, done };

const json::EnumCodec<TranscriptContentBlockKind> &transcriptContentBlockKindCodec();
const json::EnumCodec<TranscriptContentBlockGenerationStatus> &
transcriptContentBlockGenerationStatusCodec();

struct TranscriptContentBlock
{
    qint64 id = 0;
    qint64 transcriptId = 0;
    double beginTime = 0;
    double endTime = 0;
    qint64 beginSentenceId = 0;
    qint64 endSentenceId = 0;
    TranscriptContentBlockKind kind = TranscriptContentBlockKind::mainContent;
    std::optional<QString> title;
    bool hidden = false;

    bool operator==(const TranscriptContentBlock &) const = default;
    static TranscriptContentBlock fromJson(const json::Value &value);
    json::Object toJson() const;
    QString toString() const;
};

size_t qHash(const TranscriptContentBlock &record, size_t seed = 0) noexcept;

// Blocks in ascending order of time. Without a status the detection has not started.
struct TranscriptContentBlocksResponse
{
    QList<TranscriptContentBlock> blocks;
    std::optional<TranscriptContentBlockGenerationStatus> status;

    bool operator==(const TranscriptContentBlocksResponse &) const = default;
    static TranscriptContentBlocksResponse fromJson(const json::Value &value);
    json::Object toJson() const;
    QString toString() const;
};

size_t qHash(const TranscriptContentBlocksResponse &record, size_t seed = 0) noexcept;

} // namespace velmo
