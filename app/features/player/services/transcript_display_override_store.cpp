#include "features/player/services/transcript_display_override_store.h"

#include "core/json/json.h"
#include "core/utils/record_hash.h"
#include "core/utils/record_text.h"

namespace velmo {

TranscriptDisplayOverride TranscriptDisplayOverride::fromJson(const json::Value &value)
{
    const json::ObjectReader in(value, "TranscriptDisplayOverride");
    TranscriptDisplayOverride displayOverride;
    displayOverride.subtitleDisplayMode = in.optional<QString>("subtitleDisplayMode");
    displayOverride.translateDisplayMode = in.optional<QString>("translateDisplayMode");
    return displayOverride;
}

json::Object TranscriptDisplayOverride::toJson() const
{
    json::ObjectWriter out;
    out.setIfPresent("subtitleDisplayMode", subtitleDisplayMode)
        .setIfPresent("translateDisplayMode", translateDisplayMode);
    return out.take();
}

QString TranscriptDisplayOverride::toString() const
{
    return RecordText("TranscriptDisplayOverride")
        .field("subtitleDisplayMode", subtitleDisplayMode)
        .field("translateDisplayMode", translateDisplayMode)
        .take();
}

VELMO_RECORD_HASH(TranscriptDisplayOverride)

TranscriptDisplayOverride displayOverrideAgainstDefaults(const QString &subtitleDisplayMode,
                                                         const QString &translateDisplayMode,
                                                         const QString &defaultSubtitleDisplayMode,
                                                         const QString &defaultTranslateDisplayMode)
{
    TranscriptDisplayOverride displayOverride;
    if (subtitleDisplayMode != defaultSubtitleDisplayMode)
        displayOverride.subtitleDisplayMode = subtitleDisplayMode;
    if (translateDisplayMode != defaultTranslateDisplayMode)
        displayOverride.translateDisplayMode = translateDisplayMode;
    return displayOverride;
}

TranscriptDisplayOverrideStore::TranscriptDisplayOverrideStore(LearningConfigStorageGetter storage)
    : m_storage(std::move(storage))
{}

std::optional<TranscriptDisplayOverride>
TranscriptDisplayOverrideStore::load(qint64 transcriptId) const
{
    const std::optional<QString> text = m_storage().getTranscriptDisplayOverride(transcriptId);
    if (!text)
        return std::nullopt;
    try {
        const TranscriptDisplayOverride displayOverride =
            TranscriptDisplayOverride::fromJson(json::parse(text->toUtf8()));
        if (displayOverride.isEmpty())
            return std::nullopt;
        return displayOverride;
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

QFuture<void> TranscriptDisplayOverrideStore::save(qint64 transcriptId,
                                                   const TranscriptDisplayOverride &displayOverride)
{
    if (displayOverride.isEmpty())
        return clear(transcriptId);
    return m_storage().saveTranscriptDisplayOverride(
        transcriptId, QString::fromUtf8(json::toText(json::Value(displayOverride.toJson()))));
}

QFuture<void> TranscriptDisplayOverrideStore::clear(qint64 transcriptId)
{
    return m_storage().clearTranscriptDisplayOverride(transcriptId);
}

QCoro::Task<void> TranscriptDisplayOverrideStore::clearAll()
{
    // The storage carries the preferences store, not itself, across its waits.
    return m_storage().clearAllTranscriptDisplayOverrides();
}

} // namespace velmo
