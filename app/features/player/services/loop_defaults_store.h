#pragma once

// The loop defaults a player starts with (loop mode, repeat counts, the pause between repeats),
// kept in the preferences, and the merge of the server's learning defaults into the preferences.
// Like the other learning stores it keeps nothing and asks its getter for a fresh storage each
// time.
//
// A default loop mode is "none", "singleSentence" or "full"; "segment", "abLoop" and any other
// text are never stored as one and read as "none".

#include "features/player/models/learning_config_state.h"
#include "features/player/services/learning_config_preferences_store.h"
#include "shared/models/user/user_setting.h"

#include <QFuture>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace velmo {

// The fields a copy of StoredLoopDefaults changes; a field left out keeps its value, and a count
// given as `absent` is cleared.
struct StoredLoopDefaultsChanges
{
    std::optional<QString> playLoopModeName{};
    OptionalChange<qint64> singleSentenceLoopTargetCount{};
    std::optional<qint64> singleSentenceLoopIntervalSeconds{};
    OptionalChange<qint64> fullLoopTargetCount{};
};

struct StoredLoopDefaults
{
    QString playLoopModeName = QStringLiteral("none");
    // Plays of a sentence in a single-sentence loop; absent is no default.
    std::optional<qint64> singleSentenceLoopTargetCount{};
    qint64 singleSentenceLoopIntervalSeconds = 0;
    // Passes of a full loop; absent is no default.
    std::optional<qint64> fullLoopTargetCount{};

    StoredLoopDefaults copyWith(const StoredLoopDefaultsChanges &changes) const;

    bool operator==(const StoredLoopDefaults &) const = default;
    QString toString() const;
};

size_t qHash(const StoredLoopDefaults &record, size_t seed = 0) noexcept;

// What merging a server record wrote: the loop defaults after it, and each display or playback
// value it stored (absent where the record set nothing).
struct AppliedLearningDefaults
{
    StoredLoopDefaults loopDefaults{};
    std::optional<QString> subtitleDisplayMode{};
    std::optional<QString> translateDisplayMode{};
    std::optional<bool> autoPlayWordPronunciation{};
    std::optional<bool> skipHiddenContent{};

    bool operator==(const AppliedLearningDefaults &) const = default;
    QString toString() const;
};

size_t qHash(const AppliedLearningDefaults &record, size_t seed = 0) noexcept;

// "none", "singleSentence" and "full" as they are; anything else, or nothing, gives "none".
QString defaultPlayLoopModeName(const std::optional<QString> &name);

// The user's learning defaults as the server keeps them, from the loop defaults and the holder's
// state: the thirteen fields in their fixed order. Chunk focus goes as "focus" with
// "japaneseChunkFocus" true; a custom highlight colour as "theme" with the colour beside it.
json::Object learningDefaultsPayload(const StoredLoopDefaults &loopDefaults,
                                     const LearningConfigState &state);

class LoopDefaultsStore
{
public:
    explicit LoopDefaultsStore(LearningConfigStorageGetter storage);

    StoredLoopDefaults load() const;

    QFuture<void> saveDefaultPlayLoopMode(const std::optional<QString> &name);
    // Nothing removes the key.
    QFuture<void> saveDefaultSingleSentenceLoopTargetCount(std::optional<qint64> count);
    QFuture<void> saveDefaultSingleSentenceLoopIntervalSeconds(qint64 seconds);
    // Nothing removes the key.
    QFuture<void> saveDefaultFullLoopTargetCount(std::optional<qint64> count);

    // Writes the fields the server sent, one after the other, each awaited: the loop mode (null
    // removes it, a mode that cannot be a default is ignored, an unknown one stores "none"), the
    // two counts (null clears), the interval (null ignored), the subtitle display mode (the older
    // "showSubtitle" only when the mode was not sent at all), the translation display mode (an
    // unknown mode stores "show") and the two playback switches. A failing write ends the merge
    // with its error; the writes before it stay.
    QCoro::Task<AppliedLearningDefaults> applyServerLearningDefaults(LearningDefaults defaults,
                                                                     StoredLoopDefaults current);

private:
    LearningConfigStorageGetter m_storage;
};

} // namespace velmo
