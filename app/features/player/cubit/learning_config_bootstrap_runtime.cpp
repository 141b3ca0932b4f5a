#include "features/player/cubit/learning_config_bootstrap_runtime.h"

#include "features/player/cubit/learning_config_core.h"

#include <QLoggingCategory>

#include <exception>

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

QCoro::Task<void> LearningConfigBootstrapRuntime::_applyServerLearningDefaults(LearningDefaults)
{
    co_return;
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
