#include "features/player/cubit/learning_config_bootstrap_runtime.h"

#include "core/async/await_commit.h"
#include "features/player/cubit/learning_config_core.h"

#include <QLoggingCategory>

#include <exception>
#include <utility>

namespace velmo {

namespace {

Q_LOGGING_CATEGORY(lcLearningConfig, "LearningConfigCubit")

std::optional<int> countOf(const std::optional<qint64> &value)
{
    if (!value)
        return std::nullopt;
    return static_cast<int>(*value);
}

void logLoadFailure(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception &error) {
        qCWarning(lcLearningConfig) << "load_failed error=" << error.what();
    } catch (...) {
        qCWarning(lcLearningConfig) << "load_failed";
    }
}

} // namespace

QCoro::Task<void> LearningConfigBootstrapRuntime::_initRuntime()
{
    const LifetimeToken alive = m_core.lifetime.token();
    std::exception_ptr failure;
    try {
        co_await _loadConfigRuntime();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!alive)
        co_return;
    markReady();
    if (failure) {
        logLoadFailure(failure);
        std::rethrow_exception(failure);
    }
    if (!m_core.isClosed())
        _subscribeToUserCubitRuntime();
}

void LearningConfigBootstrapRuntime::markReady()
{
    m_core.localConfigReady = true;
    if (!m_core.localConfigReadyCompleted) {
        m_core.localConfigReadyCompleted = true;
        m_core.localConfigReadyEvent.notifyAll();
    }
}

void LearningConfigBootstrapRuntime::_subscribeToUserCubitRuntime()
{
    m_core.followingAccount = true;
    m_core.defaultsSync().subscribe();
}

QCoro::Task<void> LearningConfigBootstrapRuntime::_loadConfigRuntime()
{
    const LifetimeToken alive = m_core.lifetime.token();
    const StoredLearningConfigPreferences stored = m_core.preferencesStore.load();
    if (stored.hasSavedWordFontSize)
        m_core.hasSavedWordFontSize = true;
    if (stored.hasSavedWordFontWeight)
        m_core.hasSavedWordFontWeight = true;
    if (stored.hasSavedSentenceHighlightMode)
        m_core.hasSavedSentenceHighlightMode = true;
    if (stored.hasSavedShowRomaji)
        m_core.hasSavedShowRomaji = true;
    const StoredSubtitleMaskSettings mask = m_core.maskSettingsStore.load();
    const LoopDefaultsSnapshot loopDefaults =
        _loopDefaultsFromStoredRuntime(m_core.loopDefaultsStore.load());

    const LearningConfigSubtitleDisplayMode subtitleMode =
        _parseSubtitleDisplayModeRuntime(stored.subtitleDisplayMode);
    const LearningConfigTranslateDisplayMode translateMode =
        _parseTranslateDisplayModeRuntime(stored.translateDisplayMode);
    const PlayerProgressBarDisplayMode progressBarMode =
        playerProgressBarDisplayModeCodec()
            .tryDecode(stored.playerProgressBarDisplayMode)
            .value_or(PlayerProgressBarDisplayMode::full);
    const SentenceHighlightMode highlightMode = sentenceHighlightModeCodec()
                                                    .tryDecode(stored.sentenceHighlightMode)
                                                    .value_or(SentenceHighlightMode::focus);
    std::optional<SubtitleHighlightColor> lastCustom;
    if (stored.lastCustomSubtitleHighlightColor) {
        const SubtitleHighlightColor color =
            SubtitleHighlightColor::fromName(stored.lastCustomSubtitleHighlightColor);
        if (color.isCustom())
            lastCustom = color;
    }

    _setLoopDefaultsRuntime(loopDefaults);

    const ResolvedWordFont font = co_await m_core.fontService().resolveLoadedFont(
        stored.wordTextFamily, static_cast<int>(stored.wordFontWeight));
    if (!alive)
        co_return;

    LearningConfigChanges changes;
    changes.showSpeaker = stored.showSpeaker;
    changes.showSentenceIndex = stored.showSentenceIndex;
    changes.wordFontSize = stored.wordFontSize;
    changes.wordTextFamily = font.fontId;
    changes.wordFontWeight = font.weight;
    changes.translateDisplayMode = translateMode;
    changes.defaultTranslateDisplayMode = translateMode;
    changes.subtitleDisplayMode = subtitleMode;
    changes.defaultSubtitleDisplayMode = subtitleMode;
    changes.showFurigana = stored.showFurigana;
    changes.showPinyin = stored.showPinyin;
    changes.showRomaji = stored.showRomaji;
    changes.showThaiWordSpacing = stored.showThaiWordSpacing;
    changes.showChunk = stored.showChunk;
    changes.showPosTag = stored.showPosTag;
    changes.showWordBookMarks = stored.showWordBookMarks;
    changes.markMasteredWords = stored.markMasteredWords;
    changes.playSpeed = stored.playSpeed;
    changes.persistentPlaySpeed = stored.persistentPlaySpeed
                                      ? OptionalChange<double>(*stored.persistentPlaySpeed)
                                      : OptionalChange<double>(absent);
    changes.playerProgressBarDisplayMode = progressBarMode;
    changes.sentenceHighlightMode = highlightMode;
    changes.subtitleHighlightColor =
        SubtitleHighlightColor::fromName(stored.subtitleHighlightColor);
    changes.lastCustomSubtitleHighlightColor =
        lastCustom ? OptionalChange<SubtitleHighlightColor>(*lastCustom)
                   : OptionalChange<SubtitleHighlightColor>(absent);
    changes.showExpression = stored.showExpression;
    changes.disabledExpressionTypes = ExpressionTypeSet(stored.disabledExpressionTypes);
    changes.showEnglishPhonetic = stored.showEnglishPhonetic;
    changes.englishPhoneticType = englishPhoneticTypeCodec()
                                      .tryDecode(stored.englishPhoneticType)
                                      .value_or(EnglishPhoneticType::us);
    changes.wordTapMode =
        wordTapModeCodec().tryDecode(stored.wordTapMode).value_or(WordTapMode::standard);
    changes.autoPlayWordPronunciation = stored.autoPlayWordPronunciation;
    changes.skipHiddenContent = stored.skipHiddenContent;
    changes.hasShownAutoPlayWordPronunciationHint = stored.hasShownAutoPlayWordPronunciationHint;
    changes.evaluationSlack = stored.evaluationSlack;
    changes.evaluationDialect = stored.evaluationDialect;
    changes.rememberLoopProgress = stored.rememberLoopProgress;
    changes.subtitleMaskOpacity = mask.opacity;
    changes.hiddenSubtitleBlurSigma = mask.hiddenSubtitleBlurSigma;
    changes.singleSentenceLoopTargetCount =
        loopDefaults.singleSentenceLoopTargetCount
            ? OptionalChange<int>(*loopDefaults.singleSentenceLoopTargetCount)
            : OptionalChange<int>(absent);
    changes.singleSentenceLoopIntervalSeconds = loopDefaults.singleSentenceLoopIntervalSeconds;
    changes.fullLoopTargetCount = loopDefaults.fullLoopTargetCount
                                      ? OptionalChange<int>(*loopDefaults.fullLoopTargetCount)
                                      : OptionalChange<int>(absent);

    LearningConfigState next = m_core.state().copyWith(changes);
    if (next != m_core.state() && !m_core.isClosed())
        m_core.holder._emitRuntimeState(std::move(next));
    m_core.display._applyPlaySpeedToCurrentAdapter(stored.playSpeed);
}

LearningConfigSubtitleDisplayMode
LearningConfigBootstrapRuntime::_parseSubtitleDisplayModeRuntime(const std::optional<QString> &name)
{
    if (!name)
        return LearningConfigSubtitleDisplayMode::show;
    return subtitleDisplayModeCodec().tryDecode(*name).value_or(
        LearningConfigSubtitleDisplayMode::show);
}

LearningConfigTranslateDisplayMode
LearningConfigBootstrapRuntime::_parseTranslateDisplayModeRuntime(
    const std::optional<QString> &name)
{
    if (!name)
        return LearningConfigTranslateDisplayMode::show;
    return translateDisplayModeCodec().tryDecode(*name).value_or(
        LearningConfigTranslateDisplayMode::show);
}

QCoro::Task<void>
LearningConfigBootstrapRuntime::_applyServerLearningDefaults(LearningDefaults defaults)
{
    co_await _applyServerLearningDefaultsRuntime(std::move(defaults));
}

QCoro::Task<void>
LearningConfigBootstrapRuntime::_applyServerLearningDefaultsRuntime(LearningDefaults defaults)
{
    if (m_core.isClosed())
        co_return;
    const LifetimeToken alive = m_core.lifetime.token();
    const AppliedLearningDefaults applied =
        co_await m_core.loopDefaultsStore.applyServerLearningDefaults(
            defaults, _storedLoopDefaultsFromSnapshotRuntime(m_core.loopDefaults));
    if (!alive || m_core.isClosed())
        co_return;

    const QSet<QString> &present = defaults.presentKeys;
    const LearningConfigState current = m_core.state();
    LearningConfigState working = current;
    // a, b: the default display modes; a transcript's override keeps its effective mode.
    if (applied.subtitleDisplayMode) {
        const LearningConfigSubtitleDisplayMode mode =
            _parseSubtitleDisplayModeRuntime(applied.subtitleDisplayMode);
        working = working.copyWith(
            {.subtitleDisplayMode = m_core.transcriptSubtitleDisplayOverride.value_or(mode),
             .defaultSubtitleDisplayMode = mode});
    }
    if (applied.translateDisplayMode) {
        const LearningConfigTranslateDisplayMode mode =
            _parseTranslateDisplayModeRuntime(applied.translateDisplayMode);
        working = working.copyWith(
            {.translateDisplayMode = m_core.transcriptTranslateDisplayOverride.value_or(mode),
             .defaultTranslateDisplayMode = mode});
    }
    // c, d: the playback switches.
    if (applied.autoPlayWordPronunciation)
        working =
            working.copyWith({.autoPlayWordPronunciation = *applied.autoPlayWordPronunciation});
    if (applied.skipHiddenContent)
        working = working.copyWith({.skipHiddenContent = *applied.skipHiddenContent});
    // e: the sentence highlight mode, chunk focus travelling as focus plus its flag.
    if (present.contains(QStringLiteral("sentenceHighlightMode")) ||
        present.contains(QStringLiteral("japaneseChunkFocus"))) {
        SentenceHighlightMode mode =
            sentenceHighlightModeCodec()
                .tryDecode(defaults.sentenceHighlightMode.value_or(QString()))
                .value_or(SentenceHighlightMode::focus);
        if (present.contains(QStringLiteral("japaneseChunkFocus"))) {
            if (defaults.japaneseChunkFocus.value_or(false) && mode == SentenceHighlightMode::focus)
                mode = SentenceHighlightMode::chunkFocus;
            else if (mode == SentenceHighlightMode::chunkFocus)
                mode = SentenceHighlightMode::focus;
        } else if (mode == SentenceHighlightMode::focus &&
                   current.sentenceHighlightMode == SentenceHighlightMode::chunkFocus) {
            mode = SentenceHighlightMode::chunkFocus;
        }
        working = working.copyWith({.sentenceHighlightMode = mode});
        m_core.hasSavedSentenceHighlightMode = true;
        m_core.runDetached(awaitCommit(m_core.preferencesStore.saveSentenceHighlightMode(
                               sentenceHighlightModeCodec().encode(mode))),
                           QStringLiteral("server sentence highlight mode"));
    }
    // f: the highlight colour; a custom colour travels as "theme" plus the colour.
    const bool colorPresent = present.contains(QStringLiteral("subtitleHighlightColor"));
    const bool customPresent = present.contains(QStringLiteral("subtitleHighlightCustomColor"));
    const SubtitleHighlightColor currentColor = working.subtitleHighlightColor;
    if ((colorPresent || customPresent) &&
        (customPresent || !currentColor.isCustom() ||
         (defaults.subtitleHighlightColor &&
          *defaults.subtitleHighlightColor != QStringLiteral("theme")))) {
        const QString value = defaults.subtitleHighlightCustomColor
                                  ? *defaults.subtitleHighlightCustomColor
                              : defaults.subtitleHighlightColor ? *defaults.subtitleHighlightColor
                              : currentColor.isCustom()         ? QStringLiteral("theme")
                                                                : currentColor.name();
        const SubtitleHighlightColor color = SubtitleHighlightColor::fromName(value);
        LearningConfigChanges changes;
        changes.subtitleHighlightColor = color;
        if (color.isCustom())
            changes.lastCustomSubtitleHighlightColor = color;
        working = working.copyWith(changes);
        m_core.runDetached(
            awaitCommit(m_core.preferencesStore.saveSubtitleHighlightColor(color.name())),
            QStringLiteral("server highlight colour"));
    }

    _setLoopDefaultsRuntime(_loopDefaultsFromStoredRuntime(applied.loopDefaults));
    if (m_core.isClosed())
        co_return;
    const bool complete = present.contains(QStringLiteral("sentenceHighlightMode")) &&
                          (present.contains(QStringLiteral("japaneseChunkFocus")) ||
                           working.sentenceHighlightMode != SentenceHighlightMode::chunkFocus) &&
                          colorPresent;
    if (working != m_core.state())
        m_core.holder._emitRuntimeState(std::move(working));

    if (!complete)
        m_core.defaultsSync().scheduleServerSave();
}

LoopDefaultsSnapshot
LearningConfigBootstrapRuntime::_loopDefaultsFromStoredRuntime(const StoredLoopDefaults &stored)
{
    PlayLoopMode mode =
        playLoopModeCodec().tryDecode(stored.playLoopModeName).value_or(PlayLoopMode::none);
    if (mode != PlayLoopMode::singleSentence && mode != PlayLoopMode::full)
        mode = PlayLoopMode::none;
    return LoopDefaultsSnapshot{mode, countOf(stored.singleSentenceLoopTargetCount),
                                static_cast<int>(stored.singleSentenceLoopIntervalSeconds),
                                countOf(stored.fullLoopTargetCount)};
}

StoredLoopDefaults LearningConfigBootstrapRuntime::_storedLoopDefaultsFromSnapshotRuntime(
    const LoopDefaultsSnapshot &snapshot)
{
    StoredLoopDefaults stored;
    stored.playLoopModeName = playLoopModeCodec().encode(snapshot.playLoopMode);
    if (snapshot.singleSentenceLoopTargetCount)
        stored.singleSentenceLoopTargetCount = *snapshot.singleSentenceLoopTargetCount;
    stored.singleSentenceLoopIntervalSeconds = snapshot.singleSentenceLoopIntervalSeconds;
    if (snapshot.fullLoopTargetCount)
        stored.fullLoopTargetCount = *snapshot.fullLoopTargetCount;
    return stored;
}

void LearningConfigBootstrapRuntime::_setLoopDefaultsRuntime(const LoopDefaultsSnapshot &snapshot)
{
    m_core.loopDefaults = snapshot;
    if (!m_core.streamsClosed)
        Q_EMIT m_core.holder.loopDefaultsChanged(snapshot);
}

} // namespace velmo
