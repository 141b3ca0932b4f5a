#pragma once

// The look of subtitle masks (the opacity of the rectangles over burnt-in subtitles and the blur
// of subtitles hidden until tapped), kept in the preferences, and per transcript on the server the
// mask switch and the rectangles of each mask mode.
//
// Mask saves of one transcript and mode go to the server one at a time: a save asked for while
// one is on its way waits, and a newer one replaces it while it waits, so an older list can never
// land after a newer one. Every caller completes with the outcome of the request that carried its
// list or a newer one.

#include "core/async/async_event.h"
#include "core/async/lifetime_guard.h"
#include "features/player/services/learning_config_preferences_store.h"
#include "shared/repository/transcript_repository.h"

#include <QFuture>
#include <QList>

#include <qcoro/qcorotask.h>

#include <exception>
#include <map>
#include <memory>
#include <optional>
#include <utility>

namespace velmo {

struct StoredSubtitleMaskSettings
{
    // 0.2 to 1.0.
    double opacity = 0.9;
    // 0 to 8.
    double hiddenSubtitleBlurSigma = 3;

    bool operator==(const StoredSubtitleMaskSettings &) const = default;
    QString toString() const;
};

size_t qHash(const StoredSubtitleMaskSettings &record, size_t seed = 0) noexcept;

class SubtitleMaskSettingsStore
{
public:
    // The repository outlives the store.
    SubtitleMaskSettingsStore(LearningConfigStorageGetter storage,
                              const TranscriptRepository &transcripts);
    ~SubtitleMaskSettingsStore();
    SubtitleMaskSettingsStore(const SubtitleMaskSettingsStore &) = delete;
    SubtitleMaskSettingsStore &operator=(const SubtitleMaskSettingsStore &) = delete;

    // Clamped on reading.
    StoredSubtitleMaskSettings load() const;
    // Written unchanged.
    QFuture<void> saveOpacity(double value);
    QFuture<void> saveHiddenSubtitleBlurSigma(double value);

    // Throws BadStateException "Failed to save subtitle mask switch" when the server gives no
    // transcript back.
    QCoro::Task<void> saveShowSubtitleMask(bool enabled, qint64 transcriptId);
    // Throws the server's message, or "FAILED_TO_SAVE_SUBTITLE_MASKS".
    QCoro::Task<void> saveMasks(QList<SubtitleMask> masks, SubtitleMaskMode mode,
                                qint64 transcriptId);

private:
    // The end of one request, shared by every caller whose list it carries.
    struct Outcome
    {
        bool done = false;
        std::exception_ptr error;
        AsyncEvent finished;
    };
    // The saves of one transcript and mode.
    struct Lane
    {
        std::optional<QList<SubtitleMask>> waitingList;
        std::shared_ptr<Outcome> waitingOutcome;
    };
    using LaneKey = std::pair<qint64, SubtitleMaskMode>;

    static QCoro::Task<void> awaitOutcome(std::shared_ptr<Outcome> outcome);
    QCoro::Task<void> runLane(LaneKey key, QList<SubtitleMask> masks,
                              std::shared_ptr<Outcome> outcome);

    LearningConfigStorageGetter m_storage;
    const TranscriptRepository &m_transcripts;
    // A lane exists while a request of its transcript and mode is on its way.
    std::map<LaneKey, Lane> m_lanes;
    LifetimeGuard m_lifetime{"The subtitle mask settings store"};
};

} // namespace velmo
