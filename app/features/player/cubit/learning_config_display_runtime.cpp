#include "features/player/cubit/learning_config_display_runtime.h"

#include "core/async/await_commit.h"
#include "features/player/cubit/learning_config_core.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace velmo {

namespace {

QCoro::Task<void> sendRate(TPlayerAdapter *adapter, double speed)
{
    co_await PlayerControlBoundary::runControlAction(
        *adapter, [adapter, speed] { return adapter->setRate(speed); }, false);
}

// The record's current font weight while the holder lives.
std::function<int()> displayWeightReader(LearningConfigCore *core, LifetimeToken alive)
{
    return [core, alive] {
        return alive ? core->state().wordFontWeight : LearningConfigDisplayRuntime::kWordFontWeight;
    };
}

double displayClamp(double value, double low, double high)
{
    return std::clamp(value, low, high);
}

// An alignment as stored: each coordinate held to -1 .. 1; bottom centre for none or a
// coordinate that is not a number.
SubtitleAlignment displayAlignmentOf(const std::optional<FullscreenSubtitlePosition> &position)
{
    if (!position || !std::isfinite(position->x) || !std::isfinite(position->y))
        return SubtitleAlignment{};
    return SubtitleAlignment{std::clamp(position->x, -1.0, 1.0),
                             std::clamp(position->y, -1.0, 1.0)};
}

} // namespace

const QList<double> &LearningConfigDisplayRuntime::persistentPlaySpeedPresets()
{
    static const QList<double> presets = {0.5, 0.6, 0.75, 1.0, 1.25, 1.5, 2.0};
    return presets;
}

void LearningConfigDisplayRuntime::_applyPlaySpeedToCurrentAdapter(double speed)
{
    TPlayerAdapter *adapter = m_core.playLoopSession().adapter();
    if (!adapter)
        return;
    m_core.runDetached(sendRate(adapter, speed), QStringLiteral("play speed"));
}

void LearningConfigDisplayRuntime::_resetWatchPlayback()
{
    ++m_core.watchPlaybackGeneration;
    m_core.watchLastPosition.reset();
    m_core.watchPlaybackObserved = false;
}

// --- Shared steps -------------------------------------------------------------------------------

void LearningConfigDisplayRuntime::startWrite(QFuture<void> write, const QString &what)
{
    m_core.runDetached(awaitCommit(std::move(write)), what);
}

void LearningConfigDisplayRuntime::startSyncedWrite(QFuture<void> write, const QString &what)
{
    m_core.runDetached(_saveSyncedPreferenceRuntime(std::move(write)), what);
}

QCoro::Task<void> LearningConfigDisplayRuntime::_saveSyncedPreferenceRuntime(QFuture<void> write)
{
    const LifetimeToken alive = m_core.lifetime.token();
    co_await awaitCommit(std::move(write));
    if (!alive || m_core.isClosed())
        co_return;
    m_core.defaultsSync().scheduleServerSave();
}

void LearningConfigDisplayRuntime::_jumpToCurrentSentenceRuntime()
{
    const std::optional<int> index = m_core.state().currentSentenceIndex;
    if (index && *index >= 0)
        m_core.holder.jumpToSentence(*index);
}

// --- Switches and study settings ----------------------------------------------------------------

void LearningConfigDisplayRuntime::toggleShowSentenceIndex()
{
    if (m_core.isClosed())
        return;
    const bool value = !m_core.state().showSentenceIndex;
    m_core.holder._emitRuntimeState(m_core.state().copyWith({.showSentenceIndex = value}));
    startWrite(m_core.preferencesStore.saveShowSentenceIndex(value),
               QStringLiteral("sentence index switch"));
}

void LearningConfigDisplayRuntime::toggleShowSpeaker()
{
    if (m_core.isClosed())
        return;
    const bool value = !m_core.state().showSpeaker;
    m_core.holder._emitRuntimeState(m_core.state().copyWith({.showSpeaker = value}));
    startWrite(m_core.preferencesStore.saveShowSpeaker(value), QStringLiteral("speaker switch"));
}

void LearningConfigDisplayRuntime::toggleShowEnglishPhonetic()
{
    if (m_core.isClosed())
        return;
    const bool value = !m_core.state().showEnglishPhonetic;
    m_core.holder._emitRuntimeState(m_core.state().copyWith({.showEnglishPhonetic = value}));
    startWrite(m_core.preferencesStore.saveShowEnglishPhonetic(value),
               QStringLiteral("English phonetic switch"));
}

void LearningConfigDisplayRuntime::toggleShowFurigana()
{
    if (m_core.isClosed())
        return;
    const bool value = !m_core.state().showFurigana;
    m_core.holder._emitRuntimeState(m_core.state().copyWith({.showFurigana = value}));
    startWrite(m_core.preferencesStore.saveShowFurigana(value), QStringLiteral("furigana switch"));
}

void LearningConfigDisplayRuntime::toggleShowPinyin()
{
    if (m_core.isClosed())
        return;
    const bool value = !m_core.state().showPinyin;
    m_core.holder._emitRuntimeState(m_core.state().copyWith({.showPinyin = value}));
    startWrite(m_core.preferencesStore.saveShowPinyin(value), QStringLiteral("pinyin switch"));
}

void LearningConfigDisplayRuntime::toggleShowRomaji()
{
    if (m_core.isClosed())
        return;
    m_core.hasSavedShowRomaji = true;
    const bool value = !m_core.state().showRomaji;
    m_core.holder._emitRuntimeState(m_core.state().copyWith({.showRomaji = value}));
    startWrite(m_core.preferencesStore.saveShowRomaji(value), QStringLiteral("romaji switch"));
}

void LearningConfigDisplayRuntime::toggleShowThaiWordSpacing()
{
    if (m_core.isClosed())
        return;
    const bool value = !m_core.state().showThaiWordSpacing;
    m_core.holder._emitRuntimeState(m_core.state().copyWith({.showThaiWordSpacing = value}));
    startWrite(m_core.preferencesStore.saveShowThaiWordSpacing(value),
               QStringLiteral("Thai word spacing switch"));
}

void LearningConfigDisplayRuntime::toggleShowChunk()
{
    if (m_core.isClosed())
        return;
    const bool value = !m_core.state().showChunk;
    m_core.holder._emitRuntimeState(m_core.state().copyWith({.showChunk = value}));
    startWrite(m_core.preferencesStore.saveShowChunk(value), QStringLiteral("chunk switch"));
}

void LearningConfigDisplayRuntime::toggleShowPosTag()
{
    if (m_core.isClosed())
        return;
    const bool value = !m_core.state().showPosTag;
    m_core.holder._emitRuntimeState(m_core.state().copyWith({.showPosTag = value}));
    startWrite(m_core.preferencesStore.saveShowPosTag(value),
               QStringLiteral("part-of-speech switch"));
}

void LearningConfigDisplayRuntime::setEnglishPhoneticType(EnglishPhoneticType type)
{
    if (m_core.isClosed())
        return;
    m_core.holder._emitRuntimeState(m_core.state().copyWith({.englishPhoneticType = type}));
    startWrite(
        m_core.preferencesStore.saveEnglishPhoneticType(englishPhoneticTypeCodec().encode(type)),
        QStringLiteral("English phonetic type"));
}

void LearningConfigDisplayRuntime::setExpressionTypeEnabled(const QString &type, bool enabled)
{
    const LearningConfigState &record = m_core.state();
    const ExpressionTypeSet disabled = enabled ? record.disabledExpressionTypes.without(type)
                                               : record.disabledExpressionTypes.with(type);
    const bool show = record.showExpression ? true : enabled;
    _saveExpressionVisibility(disabled.names(), show);
}

void LearningConfigDisplayRuntime::setExpressionTypesEnabled(bool enabled, const QStringList &types)
{
    const ExpressionTypeSet &current = m_core.state().disabledExpressionTypes;
    const bool allDisabled =
        !types.isEmpty() && std::all_of(types.cbegin(), types.cend(), [&current](const QString &t) {
            return current.contains(t);
        });
    ExpressionTypeSet disabled = current;
    if (enabled && allDisabled) {
        for (const QString &type : types)
            disabled = disabled.without(type);
    }
    _saveExpressionVisibility(disabled.names(), enabled);
}

void LearningConfigDisplayRuntime::_saveExpressionVisibility(const QStringList &disabledTypes,
                                                             bool showExpression)
{
    if (m_core.isClosed())
        return;
    const ExpressionTypeSet disabled(disabledTypes);
    const LearningConfigState &record = m_core.state();
    if (showExpression == record.showExpression && disabled == record.disabledExpressionTypes)
        return;
    m_core.holder._emitRuntimeState(
        record.copyWith({.showExpression = showExpression, .disabledExpressionTypes = disabled}));
    m_core.runDetached(
        m_core.preferencesStore.saveExpressionVisibility(disabled.names(), showExpression),
        QStringLiteral("expression visibility"));
}

void LearningConfigDisplayRuntime::toggleWordTapMode()
{
    if (m_core.isClosed())
        return;
    const WordTapMode previous = m_core.state().wordTapMode;
    const WordTapMode next =
        previous == WordTapMode::standard ? WordTapMode::selection : WordTapMode::standard;
    m_core.holder._emitRuntimeState(m_core.state().copyWith({.wordTapMode = next}));
    startWrite(m_core.preferencesStore.saveWordTapMode(wordTapModeCodec().encode(next)),
               QStringLiteral("word tap mode"));
    m_core.wordTapAnalytics._trackWordTapModeChangedRuntime(next, previous);
}

void LearningConfigDisplayRuntime::setAutoPlayWordPronunciation(bool value)
{
    if (m_core.isClosed() || value == m_core.state().autoPlayWordPronunciation)
        return;
    m_core.holder._emitRuntimeState(m_core.state().copyWith({.autoPlayWordPronunciation = value}));
    startSyncedWrite(m_core.preferencesStore.saveAutoPlayWordPronunciation(value),
                     QStringLiteral("word pronunciation auto-play"));
}

void LearningConfigDisplayRuntime::markAutoPlayWordPronunciationHintShown()
{
    if (m_core.isClosed() || m_core.state().hasShownAutoPlayWordPronunciationHint)
        return;
    m_core.holder._emitRuntimeState(
        m_core.state().copyWith({.hasShownAutoPlayWordPronunciationHint = true}));
    startWrite(m_core.preferencesStore.saveHasShownAutoPlayWordPronunciationHint(),
               QStringLiteral("auto-play hint"));
}

void LearningConfigDisplayRuntime::setEvaluationSlack(double slack)
{
    if (m_core.isClosed())
        return;
    const double value = displayClamp(slack, -1.0, 1.0);
    m_core.holder._emitRuntimeState(m_core.state().copyWith({.evaluationSlack = value}));
    startWrite(m_core.preferencesStore.saveEvaluationSlack(value),
               QStringLiteral("evaluation slack"));
}

void LearningConfigDisplayRuntime::setEvaluationDialect(SpeechEvaluationDialect dialect)
{
    if (m_core.isClosed() || dialect == m_core.state().evaluationDialect)
        return;
    m_core.holder._emitRuntimeState(m_core.state().copyWith({.evaluationDialect = dialect}));
    startWrite(m_core.preferencesStore.saveEvaluationDialect(dialect),
               QStringLiteral("evaluation dialect"));
}

void LearningConfigDisplayRuntime::setSkipHiddenContent(bool value)
{
    if (m_core.isClosed() || value == m_core.state().skipHiddenContent)
        return;
    m_core.holder._emitRuntimeState(m_core.state().copyWith({.skipHiddenContent = value}));
    startSyncedWrite(m_core.preferencesStore.saveSkipHiddenContent(value),
                     QStringLiteral("hidden content skipping"));
    if (value) {
        m_core.playLoop._resetHiddenSkipAttemptRuntime(QStringLiteral("skip_toggled_on"));
        m_core.loopCommands._lookForHiddenContentAfterSkipSwitchedOnRuntime();
    } else {
        m_core.playLoop._resetHiddenSkipAttemptRuntime(QStringLiteral("skip_toggled_off"));
    }
}

QCoro::Task<void> LearningConfigDisplayRuntime::setRememberLoopProgress(bool value)
{
    if (m_core.isClosed())
        co_return;
    m_core.holder._emitRuntimeState(m_core.state().copyWith({.rememberLoopProgress = value}));
    if (!value) {
        m_core.transcriptSubtitleDisplayOverride.reset();
        m_core.transcriptTranslateDisplayOverride.reset();
        restoreEffectiveDisplayMode();
    }
    co_await awaitCommit(m_core.preferencesStore.saveRememberLoopProgress(value));
}

QCoro::Task<void> LearningConfigDisplayRuntime::setMarkMasteredWords(bool value)
{
    const LifetimeToken alive = m_core.lifetime.token();
    co_await m_core.holder.waitForLocalConfigReady();
    if (!alive || m_core.isClosed() || !m_core.state().showWordBookMarks)
        co_return;
    m_core.holder._emitRuntimeState(m_core.state().copyWith({.markMasteredWords = value}));
    co_await awaitCommit(m_core.preferencesStore.saveMarkMasteredWords(value));
}

QCoro::Task<void> LearningConfigDisplayRuntime::setShowWordBookMarks(bool value)
{
    const LifetimeToken alive = m_core.lifetime.token();
    co_await m_core.holder.waitForLocalConfigReady();
    if (!alive || m_core.isClosed())
        co_return;
    m_core.holder._emitRuntimeState(m_core.state().copyWith({.showWordBookMarks = value}));
    co_await awaitCommit(m_core.preferencesStore.saveShowWordBookMarks(value));
}

void LearningConfigDisplayRuntime::setWordFontSize(double size)
{
    if (m_core.isClosed())
        return;
    m_core.hasSavedWordFontSize = true;
    m_core.holder._emitRuntimeState(m_core.state().copyWith({.wordFontSize = size}));
    startWrite(m_core.preferencesStore.saveWordFontSize(size), QStringLiteral("word font size"));
}

void LearningConfigDisplayRuntime::setWordFontWeight(int weight)
{
    if (m_core.isClosed())
        return;
    m_core.hasSavedWordFontWeight = true;
    m_core.holder._emitRuntimeState(m_core.state().copyWith({.wordFontWeight = weight}));
    startWrite(m_core.preferencesStore.saveWordFontWeight(weight),
               QStringLiteral("word font weight"));
}

void LearningConfigDisplayRuntime::setSubtitleHighlightColor(const SubtitleHighlightColor &color)
{
    if (m_core.isClosed())
        return;
    LearningConfigChanges changes;
    changes.subtitleHighlightColor = color;
    if (color.isCustom())
        changes.lastCustomSubtitleHighlightColor = color;
    m_core.holder._emitRuntimeState(m_core.state().copyWith(changes));
    startWrite(m_core.preferencesStore.saveSubtitleHighlightColor(color.name()),
               QStringLiteral("highlight colour"));
    m_core.defaultsSync().scheduleServerSave();
}

void LearningConfigDisplayRuntime::setSentenceHighlightMode(SentenceHighlightMode mode)
{
    if (m_core.isClosed())
        return;
    m_core.hasSavedSentenceHighlightMode = true;
    m_core.holder._emitRuntimeState(m_core.state().copyWith({.sentenceHighlightMode = mode}));
    startWrite(m_core.preferencesStore.saveSentenceHighlightMode(
                   sentenceHighlightModeCodec().encode(mode)),
               QStringLiteral("sentence highlight mode"));
    m_core.defaultsSync().scheduleServerSave();
}

void LearningConfigDisplayRuntime::setPlaySpeed(double speed)
{
    if (m_core.isClosed())
        return;
    m_core.holder._emitRuntimeState(m_core.state().copyWith({.playSpeed = speed}));
    startWrite(m_core.preferencesStore.savePlaySpeed(speed), QStringLiteral("play speed"));
    _applyPlaySpeedToCurrentAdapter(speed);
}

std::optional<double>
LearningConfigDisplayRuntime::normalizedPersistentPlaySpeed(std::optional<double> speed)
{
    if (!speed || !std::isfinite(*speed))
        return std::nullopt;
    if (std::abs(*speed - 1.0) < kPersistentSpeedTolerance)
        return std::nullopt;
    for (const double preset : persistentPlaySpeedPresets()) {
        if (std::abs(*speed - preset) < kPersistentSpeedTolerance)
            return speed;
    }
    return std::nullopt;
}

QCoro::Task<void> LearningConfigDisplayRuntime::setPersistentPlaySpeed(std::optional<double> speed)
{
    if (m_core.isClosed())
        co_return;
    const std::optional<double> normalized = normalizedPersistentPlaySpeed(speed);
    m_core.holder._emitRuntimeState(m_core.state().copyWith(
        {.persistentPlaySpeed =
             normalized ? OptionalChange<double>(*normalized) : OptionalChange<double>(absent)}));
    co_await awaitCommit(m_core.preferencesStore.savePersistentPlaySpeed(normalized));
}

void LearningConfigDisplayRuntime::toggleAutoScroll(bool value)
{
    if (m_core.isClosed() || m_core.state().playLoopMode == PlayLoopMode::singleSentence)
        return;
    LearningConfigChanges changes;
    changes.autoScroll = value;
    if (value)
        changes.lastScrolledIndex = -1;
    m_core.holder._emitRuntimeState(m_core.state().copyWith(changes));
}

void LearningConfigDisplayRuntime::setScrollController(SentenceScrollList *controller,
                                                       SentenceItemPositionsListener listener)
{
    if (m_core.isClosed())
        return;
    m_core.itemPositionsListener = std::move(listener);
    m_core.followScrollInFlightIndex.reset();
    m_core.holder._emitRuntimeState(m_core.state().copyWith({.itemScrollController = controller}));
}

// --- Subtitle and translation display -----------------------------------------------------------

void LearningConfigDisplayRuntime::persistTranscriptDisplayOverrides()
{
    const std::optional<qint64> transcriptId = m_core.loopSnapshotStore().currentTranscriptId();
    if (!transcriptId)
        return;
    TranscriptDisplayOverride entry;
    if (m_core.transcriptSubtitleDisplayOverride)
        entry.subtitleDisplayMode =
            subtitleDisplayModeCodec().encode(*m_core.transcriptSubtitleDisplayOverride);
    if (m_core.transcriptTranslateDisplayOverride)
        entry.translateDisplayMode =
            translateDisplayModeCodec().encode(*m_core.transcriptTranslateDisplayOverride);
    startWrite(m_core.displayOverrideStore.save(*transcriptId, entry),
               QStringLiteral("transcript display override"));
}

void LearningConfigDisplayRuntime::setSubtitleDisplayMode(LearningConfigSubtitleDisplayMode mode)
{
    if (m_core.isClosed())
        return;
    m_core.holder._emitRuntimeState(m_core.state().copyWith({.subtitleDisplayMode = mode}));
    if (m_core.state().rememberLoopProgress && m_core.loopSnapshotStore().currentTranscriptId()) {
        if (mode == m_core.state().defaultSubtitleDisplayMode)
            m_core.transcriptSubtitleDisplayOverride.reset();
        else
            m_core.transcriptSubtitleDisplayOverride = mode;
        persistTranscriptDisplayOverrides();
        _jumpToCurrentSentenceRuntime();
        return;
    }
    m_core.transcriptSubtitleDisplayOverride.reset();
    m_core.holder._emitRuntimeState(m_core.state().copyWith({.defaultSubtitleDisplayMode = mode}));
    startSyncedWrite(
        m_core.preferencesStore.saveSubtitleDisplayMode(subtitleDisplayModeCodec().encode(mode)),
        QStringLiteral("subtitle display mode"));
    _jumpToCurrentSentenceRuntime();
}

void LearningConfigDisplayRuntime::setTranslateDisplayMode(LearningConfigTranslateDisplayMode mode)
{
    if (m_core.isClosed())
        return;
    m_core.holder._emitRuntimeState(m_core.state().copyWith({.translateDisplayMode = mode}));
    if (m_core.state().rememberLoopProgress && m_core.loopSnapshotStore().currentTranscriptId()) {
        if (mode == m_core.state().defaultTranslateDisplayMode)
            m_core.transcriptTranslateDisplayOverride.reset();
        else
            m_core.transcriptTranslateDisplayOverride = mode;
        persistTranscriptDisplayOverrides();
        _jumpToCurrentSentenceRuntime();
        return;
    }
    m_core.transcriptTranslateDisplayOverride.reset();
    m_core.holder._emitRuntimeState(m_core.state().copyWith({.defaultTranslateDisplayMode = mode}));
    startSyncedWrite(
        m_core.preferencesStore.saveTranslateDisplayMode(translateDisplayModeCodec().encode(mode)),
        QStringLiteral("translation display mode"));
    _jumpToCurrentSentenceRuntime();
}

void LearningConfigDisplayRuntime::setEphemeralSubtitleDisplayMode(
    LearningConfigSubtitleDisplayMode mode)
{
    if (m_core.isClosed() || mode == m_core.state().subtitleDisplayMode)
        return;
    m_core.holder._emitRuntimeState(m_core.state().copyWith({.subtitleDisplayMode = mode}));
    _jumpToCurrentSentenceRuntime();
}

void LearningConfigDisplayRuntime::setEphemeralTranslateDisplayMode(
    LearningConfigTranslateDisplayMode mode)
{
    if (m_core.isClosed() || mode == m_core.state().translateDisplayMode)
        return;
    m_core.holder._emitRuntimeState(m_core.state().copyWith({.translateDisplayMode = mode}));
    _jumpToCurrentSentenceRuntime();
}

void LearningConfigDisplayRuntime::restoreEffectiveDisplayMode()
{
    if (m_core.isClosed())
        return;
    const LearningConfigState &record = m_core.state();
    const LearningConfigSubtitleDisplayMode subtitle =
        m_core.transcriptSubtitleDisplayOverride.value_or(record.defaultSubtitleDisplayMode);
    const LearningConfigTranslateDisplayMode translate =
        m_core.transcriptTranslateDisplayOverride.value_or(record.defaultTranslateDisplayMode);
    if (subtitle == record.subtitleDisplayMode && translate == record.translateDisplayMode)
        return;
    m_core.holder._emitRuntimeState(
        record.copyWith({.subtitleDisplayMode = subtitle, .translateDisplayMode = translate}));
    _jumpToCurrentSentenceRuntime();
}

void LearningConfigDisplayRuntime::setDefaultSubtitleDisplayMode(
    LearningConfigSubtitleDisplayMode mode)
{
    if (m_core.isClosed())
        return;
    const LearningConfigSubtitleDisplayMode effective =
        m_core.transcriptSubtitleDisplayOverride.value_or(mode);
    const LearningConfigSubtitleDisplayMode before = m_core.state().subtitleDisplayMode;
    m_core.holder._emitRuntimeState(m_core.state().copyWith(
        {.subtitleDisplayMode = effective, .defaultSubtitleDisplayMode = mode}));
    if (effective != before)
        _jumpToCurrentSentenceRuntime();
    startSyncedWrite(
        m_core.preferencesStore.saveSubtitleDisplayMode(subtitleDisplayModeCodec().encode(mode)),
        QStringLiteral("default subtitle display mode"));
}

void LearningConfigDisplayRuntime::setDefaultTranslateDisplayMode(
    LearningConfigTranslateDisplayMode mode)
{
    if (m_core.isClosed())
        return;
    const LearningConfigTranslateDisplayMode effective =
        m_core.transcriptTranslateDisplayOverride.value_or(mode);
    const LearningConfigTranslateDisplayMode before = m_core.state().translateDisplayMode;
    m_core.holder._emitRuntimeState(m_core.state().copyWith(
        {.translateDisplayMode = effective, .defaultTranslateDisplayMode = mode}));
    if (effective != before)
        _jumpToCurrentSentenceRuntime();
    startSyncedWrite(
        m_core.preferencesStore.saveTranslateDisplayMode(translateDisplayModeCodec().encode(mode)),
        QStringLiteral("default translation display mode"));
}

QCoro::Task<void> LearningConfigDisplayRuntime::resetDefaultSubtitleDisplayMode()
{
    if (m_core.isClosed())
        co_return;
    const LifetimeToken alive = m_core.lifetime.token();
    m_core.holder._emitRuntimeState(m_core.state().copyWith(
        {.defaultSubtitleDisplayMode = LearningConfigSubtitleDisplayMode::show}));
    restoreEffectiveDisplayMode();
    co_await awaitCommit(m_core.preferencesStore.saveSubtitleDisplayMode(QStringLiteral("show")));
    if (!alive || m_core.isClosed())
        co_return;
    m_core.defaultsSync().scheduleServerSave();
}

QCoro::Task<void> LearningConfigDisplayRuntime::resetDefaultTranslateDisplayMode()
{
    if (m_core.isClosed())
        co_return;
    const LifetimeToken alive = m_core.lifetime.token();
    m_core.holder._emitRuntimeState(m_core.state().copyWith(
        {.defaultTranslateDisplayMode = LearningConfigTranslateDisplayMode::show}));
    restoreEffectiveDisplayMode();
    co_await awaitCommit(m_core.preferencesStore.saveTranslateDisplayMode(QStringLiteral("show")));
    if (!alive || m_core.isClosed())
        co_return;
    m_core.defaultsSync().scheduleServerSave();
}

QCoro::Task<void> LearningConfigDisplayRuntime::setHiddenSubtitleBlurSigma(double sigma)
{
    if (m_core.isClosed() || std::isnan(sigma))
        co_return;
    const double value = displayClamp(sigma, kMinBlurSigma, kMaxBlurSigma);
    if (value == m_core.state().hiddenSubtitleBlurSigma)
        co_return;
    m_core.holder._emitRuntimeState(m_core.state().copyWith({.hiddenSubtitleBlurSigma = value}));
    co_await awaitCommit(m_core.maskSettingsStore.saveHiddenSubtitleBlurSigma(value));
}

QCoro::Task<void> LearningConfigDisplayRuntime::setSubtitleMaskOpacity(double opacity)
{
    if (m_core.isClosed() || std::isnan(opacity))
        co_return;
    const double value = displayClamp(opacity, kMinMaskOpacity, kMaxMaskOpacity);
    if (value == m_core.state().subtitleMaskOpacity)
        co_return;
    m_core.holder._emitRuntimeState(m_core.state().copyWith({.subtitleMaskOpacity = value}));
    co_await awaitCommit(m_core.maskSettingsStore.saveOpacity(value));
}

// --- Content language and fonts -----------------------------------------------------------------

QCoro::Task<void>
LearningConfigDisplayRuntime::_setContentLanguageRuntime(std::optional<QString> language)
{
    const QString code = LearningConfigFontService::normalizeContentLanguage(language);
    m_core.pendingContentLanguage = code;
    if (code == m_core.state().contentLanguage)
        co_return;
    const LifetimeToken alive = m_core.lifetime.token();
    co_await m_core.holder.waitForLocalConfigReady();
    if (!alive || m_core.isClosed() || m_core.pendingContentLanguage != code)
        co_return;

    const LearningConfigState &record = m_core.state();
    const double size =
        m_core.hasSavedWordFontSize
            ? record.wordFontSize
            : (code == QStringLiteral("ja") ? kJapaneseWordFontSize : kWordFontSize);
    const int weight = m_core.hasSavedWordFontWeight ? record.wordFontWeight : kWordFontWeight;
    const SentenceHighlightMode highlight = m_core.hasSavedSentenceHighlightMode
                                                ? record.sentenceHighlightMode
                                                : SentenceHighlightMode::focus;
    const bool romaji = m_core.hasSavedShowRomaji
                            ? record.showRomaji
                            : (code == QStringLiteral("ja") || code == QStringLiteral("th"));

    const ResolvedContentLanguageFont font =
        m_core.fontService().resolveContentLanguageFont(weight, code);
    if (!alive || m_core.isClosed() || m_core.pendingContentLanguage != code)
        co_return;

    m_core.holder._emitRuntimeState(m_core.state().copyWith({.wordFontSize = size,
                                                             .wordTextFamily = font.fontId,
                                                             .wordFontWeight = font.weight,
                                                             .contentLanguage = code,
                                                             .showRomaji = romaji,
                                                             .sentenceHighlightMode = highlight}));
    if (font.pendingRememberedFontId) {
        m_core.runDetached(
            _reapplyRememberedFontAfterCatalogRuntime(code, *font.pendingRememberedFontId),
            QStringLiteral("remembered font"));
    }
}

QCoro::Task<void>
LearningConfigDisplayRuntime::_reapplyRememberedFontAfterCatalogRuntime(QString language,
                                                                        QString fontId)
{
    const LifetimeToken alive = m_core.lifetime.token();
    const std::optional<ResolvedWordFont> answer =
        co_await m_core.fontService().reapplyRememberedFontAfterCatalog(
            displayWeightReader(&m_core, alive), language, fontId);
    if (!answer || !alive || m_core.isClosed())
        co_return;
    const LearningConfigState &record = m_core.state();
    if (record.contentLanguage != language || record.wordTextFamily == answer->fontId)
        co_return;
    m_core.holder._emitRuntimeState(
        record.copyWith({.wordTextFamily = answer->fontId, .wordFontWeight = answer->weight}));
}

void LearningConfigDisplayRuntime::_setWordTextFamilyRuntime(const QString &fontId)
{
    if (m_core.isClosed())
        return;
    const LearningConfigState &record = m_core.state();
    const ResolvedWordFont font = m_core.fontService().selectWordTextFamily(
        record.contentLanguage, record.wordFontWeight, fontId);
    m_core.holder._emitRuntimeState(
        m_core.state().copyWith({.wordTextFamily = font.fontId, .wordFontWeight = font.weight}));
}

// --- Full-screen subtitle alignment -------------------------------------------------------------

std::optional<QString> LearningConfigDisplayRuntime::currentUserId() const
{
    const UserSettingsState current = m_core.env.user->userState();
    if (!current.signedIn || !current.user)
        return std::nullopt;
    return current.user->id;
}

QCoro::Task<void> LearningConfigDisplayRuntime::loadFullscreenSubtitleAlignment(QString profile,
                                                                                qint64 transcriptId)
{
    if (m_core.isClosed())
        co_return;
    const FullscreenSubtitleScope scope{profile, transcriptId, currentUserId()};
    const int generation = ++m_core.fullscreenSubtitleRequestGeneration;
    const LifetimeToken alive = m_core.lifetime.token();

    const std::optional<FullscreenSubtitlePosition> local =
        co_await m_core.fullscreenPositionStore->loadLocal(scope);
    if (!alive || m_core.isClosed() || m_core.fullscreenSubtitleRequestGeneration != generation ||
        currentUserId() != scope.userId) {
        co_return;
    }
    m_core.holder._emitDirect(
        m_core.state().copyWith({.fullscreenSubtitleAlignment = displayAlignmentOf(local),
                                 .fullscreenSubtitleScope = scope}));

    const std::optional<FullscreenSubtitlePosition> synced =
        co_await m_core.fullscreenPositionStore->sync(scope);
    if (!alive || m_core.isClosed() || m_core.fullscreenSubtitleRequestGeneration != generation ||
        currentUserId() != scope.userId) {
        co_return;
    }
    m_core.holder._emitDirect(
        m_core.state().copyWith({.fullscreenSubtitleAlignment = displayAlignmentOf(synced)}));
}

QCoro::Task<void>
LearningConfigDisplayRuntime::saveFullscreenSubtitleAlignment(SubtitleAlignment alignment,
                                                              QString profile, qint64 transcriptId)
{
    if (m_core.isClosed())
        co_return;
    const FullscreenSubtitleScope scope{profile, transcriptId, currentUserId()};
    if (m_core.state().fullscreenSubtitleScope != scope || !std::isfinite(alignment.x) ||
        !std::isfinite(alignment.y)) {
        co_return;
    }
    ++m_core.fullscreenSubtitleRequestGeneration;
    const FullscreenSubtitlePosition position{std::clamp(alignment.x, -1.0, 1.0),
                                              std::clamp(alignment.y, -1.0, 1.0), false};
    m_core.holder._emitDirect(m_core.state().copyWith(
        {.fullscreenSubtitleAlignment = SubtitleAlignment{position.x, position.y}}));
    const LifetimeToken alive = m_core.lifetime.token();
    co_await awaitCommit(m_core.fullscreenPositionStore->saveLocal(scope, position));
    if (!alive || m_core.isClosed())
        co_return;
    co_await m_core.fullscreenPositionStore->sync(scope);
}

} // namespace velmo
