#include "features/player/cubit/learning_config_subtitle_mask_runtime.h"

#include "features/player/cubit/learning_config_core.h"
#include "features/player/utils/subtitle_mask_geometry.h"

#include <QLoggingCategory>

#include <algorithm>
#include <exception>
#include <utility>

namespace velmo {

namespace {

Q_LOGGING_CATEGORY(lcLearningConfigMasks, "LearningConfigCubit")

QString maskErrorText(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception &error) {
        return QString::fromUtf8(error.what());
    } catch (...) {
        return QStringLiteral("unknown failure");
    }
}

QCoro::Task<void> saveMasksLogged(SubtitleMaskSettingsStore &store, QList<SubtitleMask> masks,
                                  SubtitleMaskMode mode, qint64 transcriptId)
{
    std::exception_ptr failure;
    try {
        co_await store.saveMasks(std::move(masks), mode, transcriptId);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        qCWarning(lcLearningConfigMasks).noquote()
            << QStringLiteral("event=subtitle_mask_save_failed transcriptId=%1 mode=%2 err=%3")
                   .arg(transcriptId)
                   .arg(subtitleMaskModeCodec().encode(mode), maskErrorText(failure));
    }
}

QCoro::Task<void> saveMaskSwitchLogged(SubtitleMaskSettingsStore &store, bool enabled,
                                       qint64 transcriptId)
{
    std::exception_ptr failure;
    try {
        co_await store.saveShowSubtitleMask(enabled, transcriptId);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        qCWarning(lcLearningConfigMasks).noquote()
            << QStringLiteral("event=subtitle_mask_toggle_save_failed transcriptId=%1 enabled=%2 "
                              "err=%3")
                   .arg(transcriptId)
                   .arg(enabled ? QStringLiteral("true") : QStringLiteral("false"),
                        maskErrorText(failure));
    }
}

std::optional<QList<SubtitleMask>> &masksOfMode(SubtitleMaskSession &session, SubtitleMaskMode mode)
{
    return mode == SubtitleMaskMode::fullscreen ? session.fullscreenMasks : session.normalMasks;
}

SubtitleMaskSession withModeMasks(SubtitleMaskSession session, SubtitleMaskMode mode,
                                  QList<SubtitleMask> masks, int activeIndex)
{
    masksOfMode(session, mode) = std::move(masks);
    session.activeIndex = activeIndex;
    return session;
}

int clampedMaskIndex(int index, qsizetype length)
{
    if (length <= 0)
        return 0;
    return std::clamp(index, 0, int(length) - 1);
}

} // namespace

void LearningConfigSubtitleMaskRuntime::publishSession(const SubtitleMaskSession &session)
{
    if (m_core.isClosed() || session == m_core.state().subtitleMaskSession)
        return;
    m_core.holder._emitRuntimeState(m_core.state().copyWith({.subtitleMaskSession = session}));
}

void LearningConfigSubtitleMaskRuntime::bindSubtitleMaskPlayerState(const RuvuzizUviruvState &state)
{
    const auto *success = std::get_if<RuvuzizUviruvSuccessState>(&state);
    if (!success) {
        bindEntry(false, false, std::nullopt);
        return;
    }
    const bool isVideo =
        success->mediaType == MediaType::video || success->mediaType == MediaType::youtube;
    const bool hasSentences = success->sentences && !success->sentences->isEmpty();
    bindEntry(hasSentences, isVideo, success->transcript);
}

void LearningConfigSubtitleMaskRuntime::bindEntry(bool hasSentences, bool isVideo,
                                                  const std::optional<Transcript> &transcript)
{
    if (m_core.isClosed())
        return;
    const std::optional<qint64> id =
        transcript ? std::optional<qint64>(transcript->id) : std::nullopt;
    const SubtitleMaskSession &current = m_core.state().subtitleMaskSession;
    SubtitleMaskSession session = current;
    if (id == current.transcriptId) {
        session.isVideo = isVideo;
        session.hasSentences = hasSentences;
    } else {
        m_core.maskViewportSizes.clear();
        session = SubtitleMaskSession{};
        session.transcriptId = id;
        session.isVideo = isVideo;
        session.hasSentences = hasSentences;
        session.enabled = transcript ? transcript->showSubtitleMask : false;
        session.mode = current.mode;
    }
    if (transcript && isVideo && hasSentences && !session.initialized) {
        session.enabled = transcript->showSubtitleMask;
        session.normalMasks = sortedSubtitleMasks(transcript->subtitleMasks);
        session.fullscreenMasks = sortedSubtitleMasks(transcript->fullscreenSubtitleMasks);
        session.initialized = true;
    }
    if (session.editing && (!session.transcriptId || !session.isVideo || !session.hasSentences ||
                            !session.initialized)) {
        session.editing = false;
    }
    publishSession(session);
}

void LearningConfigSubtitleMaskRuntime::leaveSubtitleMaskEntry()
{
    if (m_core.isClosed())
        return;
    m_core.maskViewportSizes.clear();
    SubtitleMaskSession session;
    session.mode = m_core.state().subtitleMaskSession.mode;
    publishSession(session);
}

void LearningConfigSubtitleMaskRuntime::saveModeMasks(const SubtitleMaskSession &session,
                                                      SubtitleMaskMode mode)
{
    if (!session.transcriptId || !session.isVideo || !session.hasSentences ||
        !session.initialized) {
        return;
    }
    const std::optional<QList<SubtitleMask>> &masks = session.masksOf(mode);
    if (!masks || masks->isEmpty())
        return;
    m_core.runDetached(
        saveMasksLogged(m_core.maskSettingsStore, *masks, mode, *session.transcriptId),
        QStringLiteral("subtitle masks"));
}

void LearningConfigSubtitleMaskRuntime::setSubtitleMaskMode(SubtitleMaskMode mode)
{
    if (m_core.isClosed())
        return;
    const SubtitleMaskSession &current = m_core.state().subtitleMaskSession;
    if (mode == current.mode)
        return;
    saveModeMasks(current, current.mode);
    const std::optional<QList<SubtitleMask>> &next = current.masksOf(mode);
    const qsizetype length = next ? next->size() : 0;
    SubtitleMaskSession session = current;
    if (session.activeIndex < 0 || session.activeIndex >= length)
        session.activeIndex = 0;
    session.mode = mode;
    publishSession(session);
}

void LearningConfigSubtitleMaskRuntime::toggleSubtitleMask()
{
    if (m_core.isClosed())
        return;
    const SubtitleMaskSession &current = m_core.state().subtitleMaskSession;
    if (!current.transcriptId || !current.isVideo || !current.hasSentences || !current.initialized)
        return;
    const bool enabled = !current.enabled;
    if (!enabled)
        saveModeMasks(current, current.mode);
    const std::optional<QList<SubtitleMask>> &masks = current.masksOf(current.mode);
    SubtitleMaskSession session = current;
    session.activeIndex =
        masks && !masks->isEmpty() ? clampedMaskIndex(current.activeIndex, masks->size()) : 0;
    session.enabled = enabled;
    session.editing = enabled;
    const qint64 transcriptId = *current.transcriptId;
    publishSession(session);
    m_core.runDetached(saveMaskSwitchLogged(m_core.maskSettingsStore, enabled, transcriptId),
                       QStringLiteral("subtitle mask switch"));
}

void LearningConfigSubtitleMaskRuntime::setSubtitleMaskViewport(SubtitleMaskMode mode,
                                                                QSizeF viewport)
{
    if (!SubtitleMaskGeometry::hasValidViewport(viewport))
        return;
    const auto known = m_core.maskViewportSizes.find(mode);
    if (known != m_core.maskViewportSizes.end() && known->second == viewport)
        return;
    m_core.maskViewportSizes[mode] = viewport;
}

QList<SubtitleMask>
LearningConfigSubtitleMaskRuntime::resolveSubtitleMaskLayout(SubtitleMaskMode mode,
                                                             QSizeF viewport) const
{
    const SubtitleMaskSession &session = m_core.state().subtitleMaskSession;
    if (!session.visible() || mode != session.mode ||
        !SubtitleMaskGeometry::hasValidViewport(viewport)) {
        return {};
    }
    return subtitleMasksForViewport(session, mode, viewport);
}

std::optional<QSizeF>
LearningConfigSubtitleMaskRuntime::editableViewport(SubtitleMaskMode mode) const
{
    const SubtitleMaskSession &session = m_core.state().subtitleMaskSession;
    if (m_core.isClosed() || mode != session.mode || !session.visible() || !session.editing)
        return std::nullopt;
    const auto known = m_core.maskViewportSizes.find(mode);
    if (known == m_core.maskViewportSizes.end())
        return std::nullopt;
    return known->second;
}

void LearningConfigSubtitleMaskRuntime::selectSubtitleMask(int index, SubtitleMaskMode mode)
{
    const SubtitleMaskSession &current = m_core.state().subtitleMaskSession;
    if (m_core.isClosed() || mode != current.mode || !current.visible())
        return;
    const auto known = m_core.maskViewportSizes.find(mode);
    if (known == m_core.maskViewportSizes.end())
        return;
    const QList<SubtitleMask> masks = subtitleMasksForViewport(current, mode, known->second);
    if (index < 0 || index >= masks.size())
        return;
    SubtitleMaskSession session = current;
    session.editing = true;
    session.activeIndex = index;
    publishSession(session);
}

void LearningConfigSubtitleMaskRuntime::addSubtitleMask(SubtitleMaskMode mode)
{
    const std::optional<QSizeF> viewport = editableViewport(mode);
    if (!viewport)
        return;
    const SubtitleMaskSession &current = m_core.state().subtitleMaskSession;
    const QList<SubtitleMask> resolved = subtitleMasksForViewport(current, mode, *viewport);
    QList<SubtitleMask> list = storedOrDefaultSubtitleMasks(current, mode, *viewport);
    if (resolved.isEmpty())
        return;
    SubtitleMask added = SubtitleMaskGeometry::offset(
        resolved[clampedMaskIndex(current.activeIndex, resolved.size())], *viewport);
    added.order = int(list.size());
    list.append(added);
    const int activeIndex = int(list.size()) - 1;
    const SubtitleMaskSession session = withModeMasks(current, mode, std::move(list), activeIndex);
    publishSession(session);
    saveModeMasks(session, mode);
}

void LearningConfigSubtitleMaskRuntime::updateSubtitleMask(int index, const SubtitleMask &mask,
                                                           SubtitleMaskMode mode)
{
    const std::optional<QSizeF> viewport = editableViewport(mode);
    if (!viewport)
        return;
    const SubtitleMaskSession &current = m_core.state().subtitleMaskSession;
    const QList<SubtitleMask> resolved = subtitleMasksForViewport(current, mode, *viewport);
    QList<SubtitleMask> list = storedOrDefaultSubtitleMasks(current, mode, *viewport);
    if (index < 0 || index >= list.size())
        return;
    SubtitleMask candidate = mask;
    candidate.order = index;
    candidate = SubtitleMaskGeometry::clampToViewport(candidate, *viewport);
    if (index < resolved.size() && candidate == resolved[index])
        return;
    list[index] = candidate;
    publishSession(withModeMasks(current, mode, std::move(list), index));
}

void LearningConfigSubtitleMaskRuntime::removeSubtitleMask(int index, SubtitleMaskMode mode)
{
    const std::optional<QSizeF> viewport = editableViewport(mode);
    if (!viewport)
        return;
    const SubtitleMaskSession &current = m_core.state().subtitleMaskSession;
    QList<SubtitleMask> list = storedOrDefaultSubtitleMasks(current, mode, *viewport);
    if (list.size() < 2 || index < 0 || index >= list.size())
        return;
    list.removeAt(index);
    for (qsizetype i = 0; i < list.size(); ++i)
        list[i].order = int(i);
    const int activeIndex = clampedMaskIndex(index - 1, list.size());
    const SubtitleMaskSession session = withModeMasks(current, mode, std::move(list), activeIndex);
    publishSession(session);
    saveModeMasks(session, mode);
}

void LearningConfigSubtitleMaskRuntime::endSubtitleMaskGesture(SubtitleMaskMode mode)
{
    const SubtitleMaskSession &session = m_core.state().subtitleMaskSession;
    if (mode == session.mode)
        saveModeMasks(session, mode);
}

void LearningConfigSubtitleMaskRuntime::finishSubtitleMaskEditing(SubtitleMaskMode mode)
{
    if (m_core.isClosed())
        return;
    const SubtitleMaskSession &current = m_core.state().subtitleMaskSession;
    if (mode != current.mode)
        return;
    saveModeMasks(current, mode);
    if (current.editing) {
        SubtitleMaskSession session = current;
        session.editing = false;
        publishSession(session);
    }
}

} // namespace velmo
