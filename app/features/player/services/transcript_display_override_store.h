#pragma once

// The subtitle and translation display modes of one transcript where they differ from the
// user's defaults, kept while the player remembers loop progress.

#include "core/json/json_reader.h"
#include "core/json/json_writer.h"
#include "features/player/services/learning_config_preferences_store.h"

#include <QFuture>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace velmo {

struct TranscriptDisplayOverride
{
    // Mode names ("none", "show", "clickToShow"); absent follows the default.
    std::optional<QString> subtitleDisplayMode{};
    std::optional<QString> translateDisplayMode{};

    bool isEmpty() const { return !subtitleDisplayMode && !translateDisplayMode; }

    bool operator==(const TranscriptDisplayOverride &) const = default;
    // Either key may be missing or null.
    static TranscriptDisplayOverride fromJson(const json::Value &value);
    // Only the modes that are present.
    json::Object toJson() const;
    QString toString() const;
};

size_t qHash(const TranscriptDisplayOverride &record, size_t seed = 0) noexcept;

// The override that records the modes of a transcript against the defaults: a mode equal to its
// default is absent, so that the transcript follows later changes of the default.
TranscriptDisplayOverride displayOverrideAgainstDefaults(
    const QString &subtitleDisplayMode, const QString &translateDisplayMode,
    const QString &defaultSubtitleDisplayMode, const QString &defaultTranslateDisplayMode);

class TranscriptDisplayOverrideStore
{
public:
    explicit TranscriptDisplayOverrideStore(LearningConfigStorageGetter storage);

    // Nothing when none is stored, the stored text is not a JSON object, or it holds no mode.
    std::optional<TranscriptDisplayOverride> load(qint64 transcriptId) const;
    // An override without a mode removes the transcript's entry.
    QFuture<void> save(qint64 transcriptId, const TranscriptDisplayOverride &displayOverride);
    QFuture<void> clear(qint64 transcriptId);
    // Removes the entries of every transcript.
    QCoro::Task<void> clearAll();

private:
    LearningConfigStorageGetter m_storage;
};

} // namespace velmo
