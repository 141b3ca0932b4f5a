#pragma once

// The server's ranking of the audio-bearing streams of a YouTube video: the candidates offered
// (only written) and the chosen ones, best first.

#include "core/json/json_reader.h"
#include "core/json/json_writer.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace velmo {

// One stream offered for ranking. No equality: it is built, written and sent.
struct YoutubeAudioCandidateMetadata
{
    // Unique within one ranking; the caller uses the stream's position as decimal text.
    QString candidateId;
    // The stream's format tag.
    qint64 tag = 0;
    // "muxed" for a stream that carries video as well, "audioOnly" for audio alone.
    QString kind;
    // The audio track's language without surrounding white space; absent when the stream names
    // none.
    std::optional<QString> trackLanguage;
    QString container;
    qint64 bytes = 0;

    // Every field under its own name, in order; an absent language as null.
    json::Object toJson() const;
};

struct YoutubeAudioSelectionResult
{
    // The candidates to use, best first; a candidate left out is not used.
    QStringList candidateIds;

    bool operator==(const YoutubeAudioSelectionResult &) const = default;
    // Requires an integer `policyVersion` (not kept) and `candidateIds` as a list of texts.
    static YoutubeAudioSelectionResult fromJson(const json::Value &value);
    QString toString() const;
};

size_t qHash(const YoutubeAudioSelectionResult &record, size_t seed = 0) noexcept;

} // namespace velmo
