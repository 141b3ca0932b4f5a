#include "features/player/cubit/learning_config_cubit.h"

#include "features/player/cubit/learning_config_core.h"

#include <utility>

// The holder's display, study, mask, full-screen and analytics operations, each forwarded to its
// method group.

namespace velmo {

void LearningConfigCubit::toggleShowSentenceIndex()
{
    m_core->display.toggleShowSentenceIndex();
}

void LearningConfigCubit::toggleShowSpeaker()
{
    m_core->display.toggleShowSpeaker();
}

void LearningConfigCubit::toggleShowEnglishPhonetic()
{
    m_core->display.toggleShowEnglishPhonetic();
}

void LearningConfigCubit::toggleShowFurigana()
{
    m_core->display.toggleShowFurigana();
}

void LearningConfigCubit::toggleShowPinyin()
{
    m_core->display.toggleShowPinyin();
}

void LearningConfigCubit::toggleShowRomaji()
{
    m_core->display.toggleShowRomaji();
}

void LearningConfigCubit::toggleShowThaiWordSpacing()
{
    m_core->display.toggleShowThaiWordSpacing();
}

void LearningConfigCubit::toggleShowChunk()
{
    m_core->display.toggleShowChunk();
}

void LearningConfigCubit::toggleShowPosTag()
{
    m_core->display.toggleShowPosTag();
}

void LearningConfigCubit::setEnglishPhoneticType(EnglishPhoneticType type)
{
    m_core->display.setEnglishPhoneticType(type);
}

void LearningConfigCubit::setExpressionTypeEnabled(const QString &type, bool enabled)
{
    m_core->display.setExpressionTypeEnabled(type, enabled);
}

void LearningConfigCubit::setExpressionTypesEnabled(bool enabled, const QStringList &types)
{
    m_core->display.setExpressionTypesEnabled(enabled, types);
}

void LearningConfigCubit::toggleWordTapMode()
{
    m_core->display.toggleWordTapMode();
}

void LearningConfigCubit::setAutoPlayWordPronunciation(bool value)
{
    m_core->display.setAutoPlayWordPronunciation(value);
}

void LearningConfigCubit::markAutoPlayWordPronunciationHintShown()
{
    m_core->display.markAutoPlayWordPronunciationHintShown();
}

void LearningConfigCubit::setEvaluationSlack(double slack)
{
    m_core->display.setEvaluationSlack(slack);
}

void LearningConfigCubit::setEvaluationDialect(SpeechEvaluationDialect dialect)
{
    m_core->display.setEvaluationDialect(dialect);
}

void LearningConfigCubit::setSkipHiddenContent(bool value)
{
    m_core->display.setSkipHiddenContent(value);
}

QCoro::Task<void> LearningConfigCubit::setRememberLoopProgress(bool value)
{
    co_await m_core->display.setRememberLoopProgress(value);
}

QCoro::Task<void> LearningConfigCubit::setMarkMasteredWords(bool value)
{
    co_await m_core->display.setMarkMasteredWords(value);
}

QCoro::Task<void> LearningConfigCubit::setShowWordBookMarks(bool value)
{
    co_await m_core->display.setShowWordBookMarks(value);
}

void LearningConfigCubit::setWordFontSize(double size)
{
    m_core->display.setWordFontSize(size);
}

void LearningConfigCubit::setWordFontWeight(int weight)
{
    m_core->display.setWordFontWeight(weight);
}

void LearningConfigCubit::setSubtitleHighlightColor(const SubtitleHighlightColor &color)
{
    m_core->display.setSubtitleHighlightColor(color);
}

void LearningConfigCubit::setSentenceHighlightMode(SentenceHighlightMode mode)
{
    m_core->display.setSentenceHighlightMode(mode);
}

void LearningConfigCubit::setPlaySpeed(double speed)
{
    m_core->display.setPlaySpeed(speed);
}

QCoro::Task<void> LearningConfigCubit::setPersistentPlaySpeed(std::optional<double> speed)
{
    co_await m_core->display.setPersistentPlaySpeed(std::move(speed));
}

void LearningConfigCubit::toggleAutoScroll(bool value)
{
    m_core->display.toggleAutoScroll(value);
}

void LearningConfigCubit::setScrollController(SentenceScrollList *controller,
                                              SentenceItemPositionsListener listener)
{
    m_core->display.setScrollController(controller, std::move(listener));
}

void LearningConfigCubit::setSubtitleDisplayMode(LearningConfigSubtitleDisplayMode mode)
{
    m_core->display.setSubtitleDisplayMode(mode);
}

void LearningConfigCubit::setTranslateDisplayMode(LearningConfigTranslateDisplayMode mode)
{
    m_core->display.setTranslateDisplayMode(mode);
}

void LearningConfigCubit::setEphemeralSubtitleDisplayMode(LearningConfigSubtitleDisplayMode mode)
{
    m_core->display.setEphemeralSubtitleDisplayMode(mode);
}

void LearningConfigCubit::setEphemeralTranslateDisplayMode(LearningConfigTranslateDisplayMode mode)
{
    m_core->display.setEphemeralTranslateDisplayMode(mode);
}

void LearningConfigCubit::restoreEffectiveDisplayMode()
{
    m_core->display.restoreEffectiveDisplayMode();
}

void LearningConfigCubit::setDefaultSubtitleDisplayMode(LearningConfigSubtitleDisplayMode mode)
{
    m_core->display.setDefaultSubtitleDisplayMode(mode);
}

void LearningConfigCubit::setDefaultTranslateDisplayMode(LearningConfigTranslateDisplayMode mode)
{
    m_core->display.setDefaultTranslateDisplayMode(mode);
}

QCoro::Task<void> LearningConfigCubit::resetDefaultSubtitleDisplayMode()
{
    co_await m_core->display.resetDefaultSubtitleDisplayMode();
}

QCoro::Task<void> LearningConfigCubit::resetDefaultTranslateDisplayMode()
{
    co_await m_core->display.resetDefaultTranslateDisplayMode();
}

QCoro::Task<void> LearningConfigCubit::setHiddenSubtitleBlurSigma(double sigma)
{
    co_await m_core->display.setHiddenSubtitleBlurSigma(sigma);
}

QCoro::Task<void> LearningConfigCubit::setSubtitleMaskOpacity(double opacity)
{
    co_await m_core->display.setSubtitleMaskOpacity(opacity);
}

QCoro::Task<void> LearningConfigCubit::setContentLanguage(std::optional<QString> language)
{
    co_await m_core->display._setContentLanguageRuntime(std::move(language));
}

void LearningConfigCubit::setWordTextFamily(const QString &fontId)
{
    m_core->display._setWordTextFamilyRuntime(fontId);
}

void LearningConfigCubit::bindSubtitleMaskPlayerState(const RuvuzizUviruvState &state)
{
    m_core->subtitleMask.bindSubtitleMaskPlayerState(state);
}

void LearningConfigCubit::setSubtitleMaskMode(SubtitleMaskMode mode)
{
    m_core->subtitleMask.setSubtitleMaskMode(mode);
}

void LearningConfigCubit::leaveSubtitleMaskEntry()
{
    m_core->subtitleMask.leaveSubtitleMaskEntry();
}

void LearningConfigCubit::toggleSubtitleMask()
{
    m_core->subtitleMask.toggleSubtitleMask();
}

void LearningConfigCubit::setSubtitleMaskViewport(SubtitleMaskMode mode, QSizeF viewport)
{
    m_core->subtitleMask.setSubtitleMaskViewport(mode, viewport);
}

QList<SubtitleMask> LearningConfigCubit::resolveSubtitleMaskLayout(SubtitleMaskMode mode,
                                                                   QSizeF viewport) const
{
    return m_core->subtitleMask.resolveSubtitleMaskLayout(mode, viewport);
}

void LearningConfigCubit::selectSubtitleMask(int index, SubtitleMaskMode mode)
{
    m_core->subtitleMask.selectSubtitleMask(index, mode);
}

void LearningConfigCubit::addSubtitleMask(SubtitleMaskMode mode)
{
    m_core->subtitleMask.addSubtitleMask(mode);
}

void LearningConfigCubit::updateSubtitleMask(int index, const SubtitleMask &mask,
                                             SubtitleMaskMode mode)
{
    m_core->subtitleMask.updateSubtitleMask(index, mask, mode);
}

void LearningConfigCubit::removeSubtitleMask(int index, SubtitleMaskMode mode)
{
    m_core->subtitleMask.removeSubtitleMask(index, mode);
}

void LearningConfigCubit::endSubtitleMaskGesture(SubtitleMaskMode mode)
{
    m_core->subtitleMask.endSubtitleMaskGesture(mode);
}

void LearningConfigCubit::finishSubtitleMaskEditing(SubtitleMaskMode mode)
{
    m_core->subtitleMask.finishSubtitleMaskEditing(mode);
}

QCoro::Task<void> LearningConfigCubit::loadFullscreenSubtitleAlignment(QString profile,
                                                                       qint64 transcriptId)
{
    co_await m_core->display.loadFullscreenSubtitleAlignment(std::move(profile), transcriptId);
}

QCoro::Task<void> LearningConfigCubit::saveFullscreenSubtitleAlignment(SubtitleAlignment alignment,
                                                                       QString profile,
                                                                       qint64 transcriptId)
{
    co_await m_core->display.saveFullscreenSubtitleAlignment(std::move(alignment),
                                                             std::move(profile), transcriptId);
}

QCoro::Task<void>
LearningConfigCubit::trackWordTapModeActive(std::optional<QString> contentLanguage)
{
    co_await m_core->wordTapAnalytics.trackWordTapModeActive(std::move(contentLanguage));
}

QCoro::Task<void> LearningConfigCubit::trackWordTapModeUsed()
{
    co_await m_core->wordTapAnalytics.trackWordTapModeUsed();
}

} // namespace velmo
