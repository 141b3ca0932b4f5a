#include "features/player/services/subtitle_mask_settings_store.h"

#include "core/api_client/api_exceptions.h"
#include "core/utils/record_hash.h"
#include "core/utils/record_text.h"

namespace velmo {

QString StoredSubtitleMaskSettings::toString() const
{
    return RecordText("StoredSubtitleMaskSettings")
        .field("opacity", opacity)
        .field("hiddenSubtitleBlurSigma", hiddenSubtitleBlurSigma)
        .take();
}

VELMO_RECORD_HASH(StoredSubtitleMaskSettings)

SubtitleMaskSettingsStore::SubtitleMaskSettingsStore(LearningConfigStorageGetter storage,
                                                     const TranscriptRepository &transcripts)
    : m_storage(std::move(storage))
    , m_transcripts(transcripts)
{}

SubtitleMaskSettingsStore::~SubtitleMaskSettingsStore()
{
    // Lists still waiting are never sent: their callers learn it now.
    m_lifetime.release();
    for (auto &[key, lane] : m_lanes) {
        if (const std::shared_ptr<Outcome> outcome = std::exchange(lane.waitingOutcome, nullptr)) {
            outcome->error =
                std::make_exception_ptr(OwnerGoneError("The subtitle mask settings store is gone"));
            outcome->done = true;
            outcome->finished.notifyAll();
        }
    }
}

StoredSubtitleMaskSettings SubtitleMaskSettingsStore::load() const
{
    const LearningConfigStorage storage = m_storage();
    return {storage.getSubtitleMaskOpacity(), storage.getHiddenSubtitleBlurSigma()};
}

QFuture<void> SubtitleMaskSettingsStore::saveOpacity(double value)
{
    return m_storage().saveSubtitleMaskOpacity(value);
}

QFuture<void> SubtitleMaskSettingsStore::saveHiddenSubtitleBlurSigma(double value)
{
    return m_storage().saveHiddenSubtitleBlurSigma(value);
}

QCoro::Task<void> SubtitleMaskSettingsStore::saveShowSubtitleMask(bool enabled, qint64 transcriptId)
{
    const TranscriptRepository &transcripts = m_transcripts;
    TranscriptUpdate update;
    update.showSubtitleMask = enabled;
    const std::optional<Transcript> saved =
        co_await transcripts.updateTranscript(transcriptId, std::move(update));
    if (!saved)
        throw BadStateException(QStringLiteral("Failed to save subtitle mask switch"));
}

QCoro::Task<void> SubtitleMaskSettingsStore::saveMasks(QList<SubtitleMask> masks,
                                                       SubtitleMaskMode mode, qint64 transcriptId)
{
    const LaneKey key{transcriptId, mode};
    std::shared_ptr<Outcome> outcome;
    const auto found = m_lanes.find(key);
    if (found == m_lanes.end()) {
        m_lanes.emplace(key, Lane{});
        outcome = std::make_shared<Outcome>();
        runLane(key, std::move(masks), outcome);
    } else {
        // Replaces a list still waiting; its callers now wait for this one.
        Lane &lane = found->second;
        lane.waitingList = std::move(masks);
        if (!lane.waitingOutcome)
            lane.waitingOutcome = std::make_shared<Outcome>();
        outcome = lane.waitingOutcome;
    }
    while (!outcome->done)
        co_await outcome->finished.wait();
    if (outcome->error)
        std::rethrow_exception(outcome->error);
}

QCoro::Task<void> SubtitleMaskSettingsStore::runLane(LaneKey key, QList<SubtitleMask> masks,
                                                     std::shared_ptr<Outcome> outcome)
{
    const LifetimeToken alive = m_lifetime.token();
    const TranscriptRepository &transcripts = m_transcripts;
    while (true) {
        try {
            co_await transcripts.saveSubtitleMasks(key.first, masks, key.second);
        } catch (...) {
            outcome->error = std::current_exception();
        }
        outcome->done = true;
        outcome->finished.notifyAll();
        // The callers resumed above may have asked for more, or let the store go.
        if (!alive)
            co_return;
        const auto lane = m_lanes.find(key);
        if (lane == m_lanes.end())
            co_return;
        if (!lane->second.waitingList) {
            m_lanes.erase(lane);
            co_return;
        }
        masks = std::move(*lane->second.waitingList);
        lane->second.waitingList.reset();
        outcome = std::exchange(lane->second.waitingOutcome, nullptr);
    }
}

} // namespace velmo
