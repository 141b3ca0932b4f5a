#pragma once

// The sentences of the current segment or A-B range, computed again only when an input changed.
// The position pipeline asks on every report, so a hit compares the sentence list by identity
// before its content.

#include "shared/models/transcript/speaker_segment.h"
#include "shared/models/transcript/subtitle.h"

#include <QList>
#include <optional>
#include <utility>

namespace velmo {

class SegmentedSentenceCache
{
public:
    // compute(sentences) gives the narrowed list; it runs only on a miss.
    template<typename Compute>
    QList<Sentence> get(std::optional<qint64> abBeginSentenceId,
                        std::optional<qint64> abEndSentenceId, Compute &&compute,
                        const std::optional<TranscriptSegment> &currentSegment, bool isAbLoop,
                        bool isSegmentMode, const QList<Sentence> &sentences)
    {
        Inputs inputs{sentences, isSegmentMode,     currentSegment,
                      isAbLoop,  abBeginSentenceId, abEndSentenceId};
        if (m_cached && m_cached->first.matches(inputs))
            return m_cached->second;
        QList<Sentence> result = std::forward<Compute>(compute)(sentences);
        m_cached.emplace(std::move(inputs), result);
        return result;
    }

    void clear() { m_cached.reset(); }
    bool isEmpty() const { return !m_cached.has_value(); }

private:
    struct Inputs
    {
        QList<Sentence> sentences;
        bool isSegmentMode = false;
        std::optional<TranscriptSegment> currentSegment;
        bool isAbLoop = false;
        std::optional<qint64> abBeginSentenceId;
        std::optional<qint64> abEndSentenceId;

        bool matches(const Inputs &other) const;
    };

    std::optional<std::pair<Inputs, QList<Sentence>>> m_cached;
};

} // namespace velmo
