#include "features/player/services/loop_defaults_store.h"

#include "core/async/await_commit.h"
#include "core/json/json_writer.h"
#include "core/utils/record_hash.h"
#include "core/utils/record_text.h"

namespace velmo {

namespace loop_defaults_detail {

bool isDefaultLoopMode(const QString &name)
{
    return name == u"none" || name == u"singleSentence" || name == u"full";
}

// Loop modes that exist but never start a player.
bool isLoopModeWithoutDefault(const QString &name)
{
    return name == u"segment" || name == u"abLoop";
}

// A display mode as stored: "none", "show" and "clickToShow" as they are, any other "show".
QString knownDisplayMode(const QString &mode)
{
    if (mode == u"none" || mode == u"show" || mode == u"clickToShow")
        return mode;
    return QStringLiteral("show");
}

// Whether the server's JSON held the key, even as null.
bool wasSent(const LearningDefaults &defaults, const char *key)
{
    return defaults.presentKeys.contains(QLatin1String(key));
}

} // namespace loop_defaults_detail

using namespace loop_defaults_detail;

StoredLoopDefaults StoredLoopDefaults::copyWith(const StoredLoopDefaultsChanges &changes) const
{
    StoredLoopDefaults copy = *this;
    if (changes.playLoopModeName)
        copy.playLoopModeName = *changes.playLoopModeName;
    if (changes.singleSentenceLoopTargetCount.isGiven())
        copy.singleSentenceLoopTargetCount = changes.singleSentenceLoopTargetCount.value();
    if (changes.singleSentenceLoopIntervalSeconds)
        copy.singleSentenceLoopIntervalSeconds = *changes.singleSentenceLoopIntervalSeconds;
    if (changes.fullLoopTargetCount.isGiven())
        copy.fullLoopTargetCount = changes.fullLoopTargetCount.value();
    return copy;
}

QString StoredLoopDefaults::toString() const
{
    return RecordText("StoredLoopDefaults")
        .field("playLoopModeName", playLoopModeName)
        .field("singleSentenceLoopTargetCount", singleSentenceLoopTargetCount)
        .field("singleSentenceLoopIntervalSeconds", singleSentenceLoopIntervalSeconds)
        .field("fullLoopTargetCount", fullLoopTargetCount)
        .take();
}

QString AppliedLearningDefaults::toString() const
{
    return RecordText("AppliedLearningDefaults")
        .field("loopDefaults", loopDefaults)
        .field("subtitleDisplayMode", subtitleDisplayMode)
        .field("translateDisplayMode", translateDisplayMode)
        .field("autoPlayWordPronunciation", autoPlayWordPronunciation)
        .field("skipHiddenContent", skipHiddenContent)
        .take();
}

VELMO_RECORD_HASH(StoredLoopDefaults)
VELMO_RECORD_HASH(AppliedLearningDefaults)

QString defaultPlayLoopModeName(const std::optional<QString> &name)
{
    return name && isDefaultLoopMode(*name) ? *name : QStringLiteral("none");
}

json::Object learningDefaultsPayload(const StoredLoopDefaults &loopDefaults,
                                     const LearningConfigState &state)
{
    const bool chunkFocus = state.sentenceHighlightMode == SentenceHighlightMode::chunkFocus;
    const SentenceHighlightMode highlightMode =
        chunkFocus ? SentenceHighlightMode::focus : state.sentenceHighlightMode;
    const SubtitleHighlightColor &color = state.subtitleHighlightColor;
    json::ObjectWriter out;
    out.set("playLoopMode", loopDefaults.playLoopModeName)
        .set("singleSentenceLoopTargetCount", loopDefaults.singleSentenceLoopTargetCount)
        .set("singleSentenceLoopIntervalSeconds", loopDefaults.singleSentenceLoopIntervalSeconds)
        .set("fullLoopTargetCount", loopDefaults.fullLoopTargetCount)
        .set("showSubtitle",
             state.defaultSubtitleDisplayMode == LearningConfigSubtitleDisplayMode::show)
        .set("subtitleDisplayMode", state.defaultSubtitleDisplayMode, subtitleDisplayModeCodec())
        .set("translateDisplayMode", state.defaultTranslateDisplayMode, translateDisplayModeCodec())
        .set("autoPlayWordPronunciation", state.autoPlayWordPronunciation)
        .set("skipHiddenContent", state.skipHiddenContent)
        .set("sentenceHighlightMode", highlightMode, sentenceHighlightModeCodec())
        .set("japaneseChunkFocus", chunkFocus)
        .set("subtitleHighlightColor", color.isCustom() ? QStringLiteral("theme") : color.name())
        .set("subtitleHighlightCustomColor",
             color.isCustom() ? std::optional<QString>(color.name()) : std::nullopt);
    return out.take();
}

LoopDefaultsStore::LoopDefaultsStore(LearningConfigStorageGetter storage)
    : m_storage(std::move(storage))
{}

StoredLoopDefaults LoopDefaultsStore::load() const
{
    const LearningConfigStorage storage = m_storage();
    StoredLoopDefaults stored;
    stored.playLoopModeName = defaultPlayLoopModeName(storage.getDefaultPlayLoopMode());
    stored.singleSentenceLoopTargetCount = storage.getDefaultSingleSentenceLoopTargetCount();
    stored.singleSentenceLoopIntervalSeconds = storage.getSingleSentenceLoopIntervalSeconds();
    stored.fullLoopTargetCount = storage.getDefaultFullLoopTargetCount();
    return stored;
}

QFuture<void> LoopDefaultsStore::saveDefaultPlayLoopMode(const std::optional<QString> &name)
{
    return m_storage().saveDefaultPlayLoopMode(defaultPlayLoopModeName(name));
}

QFuture<void>
LoopDefaultsStore::saveDefaultSingleSentenceLoopTargetCount(std::optional<qint64> count)
{
    return m_storage().saveDefaultSingleSentenceLoopTargetCount(count);
}

QFuture<void> LoopDefaultsStore::saveDefaultSingleSentenceLoopIntervalSeconds(qint64 seconds)
{
    return m_storage().saveSingleSentenceLoopIntervalSeconds(seconds);
}

QFuture<void> LoopDefaultsStore::saveDefaultFullLoopTargetCount(std::optional<qint64> count)
{
    return m_storage().saveDefaultFullLoopTargetCount(count);
}

QCoro::Task<AppliedLearningDefaults>
LoopDefaultsStore::applyServerLearningDefaults(LearningDefaults defaults,
                                               StoredLoopDefaults current)
{
    // The getter, not the store, goes through the waits: it reaches only the preferences store.
    const LearningConfigStorageGetter storage = m_storage;
    AppliedLearningDefaults applied;
    StoredLoopDefaults &loop = applied.loopDefaults;
    loop = current;

    if (wasSent(defaults, "playLoopMode")) {
        if (!defaults.playLoopMode) {
            co_await awaitCommit(storage().saveDefaultPlayLoopMode(std::nullopt));
            loop.playLoopModeName = QStringLiteral("none");
        } else if (!isLoopModeWithoutDefault(*defaults.playLoopMode)) {
            const QString name = defaultPlayLoopModeName(defaults.playLoopMode);
            co_await awaitCommit(storage().saveDefaultPlayLoopMode(name));
            loop.playLoopModeName = name;
        }
    }
    if (wasSent(defaults, "singleSentenceLoopTargetCount")) {
        co_await awaitCommit(storage().saveDefaultSingleSentenceLoopTargetCount(
            defaults.singleSentenceLoopTargetCount));
        loop.singleSentenceLoopTargetCount = defaults.singleSentenceLoopTargetCount;
    }
    if (defaults.singleSentenceLoopIntervalSeconds) {
        co_await awaitCommit(storage().saveSingleSentenceLoopIntervalSeconds(
            *defaults.singleSentenceLoopIntervalSeconds));
        loop.singleSentenceLoopIntervalSeconds = *defaults.singleSentenceLoopIntervalSeconds;
    }
    if (wasSent(defaults, "fullLoopTargetCount")) {
        co_await awaitCommit(
            storage().saveDefaultFullLoopTargetCount(defaults.fullLoopTargetCount));
        loop.fullLoopTargetCount = defaults.fullLoopTargetCount;
    }

    std::optional<QString> subtitleMode;
    if (wasSent(defaults, "subtitleDisplayMode")) {
        if (defaults.subtitleDisplayMode)
            subtitleMode = knownDisplayMode(*defaults.subtitleDisplayMode);
    } else if (defaults.showSubtitle) {
        subtitleMode = *defaults.showSubtitle ? QStringLiteral("show") : QStringLiteral("none");
    }
    if (subtitleMode) {
        co_await awaitCommit(storage().saveSubtitleDisplayMode(*subtitleMode));
        applied.subtitleDisplayMode = subtitleMode;
    }
    if (defaults.translateDisplayMode) {
        const QString mode = knownDisplayMode(*defaults.translateDisplayMode);
        co_await awaitCommit(storage().saveTranslateDisplayMode(mode));
        applied.translateDisplayMode = mode;
    }
    if (defaults.autoPlayWordPronunciation) {
        co_await awaitCommit(
            storage().saveAutoPlayWordPronunciation(*defaults.autoPlayWordPronunciation));
        applied.autoPlayWordPronunciation = defaults.autoPlayWordPronunciation;
    }
    if (defaults.skipHiddenContent) {
        co_await awaitCommit(storage().saveSkipHiddenContent(*defaults.skipHiddenContent));
        applied.skipHiddenContent = defaults.skipHiddenContent;
    }
    co_return applied;
}

} // namespace velmo
