#include "features/player/cubit/transcript_speakers_cubit.h"

#include "core/utils/record_hash.h"
#include "core/utils/white_space.h"
#include "features/player/cubit/player_render_cubit.h"
#include "features/player/logic/transcript_edit_collaborators.h"

#include <algorithm>

namespace velmo {

VELMO_RECORD_HASH(TranscriptSpeakersState)

namespace {

// The player's copy of the sentence with the id of `sentence`, if it has one.
std::optional<Sentence> playerSentenceFor(const TranscriptEditPlayer &player,
                                          const Sentence &sentence)
{
    const std::optional<QList<Sentence>> sentences = player.openSentences();
    if (!sentences)
        return std::nullopt;
    for (const Sentence &candidate : *sentences) {
        if (candidate.id == sentence.id)
            return candidate;
    }
    return std::nullopt;
}

} // namespace

TranscriptSpeakersCubit::TranscriptSpeakersCubit(PlayerOfflineAccess &offline,
                                                 TranscriptEditPlayer &player, qint64 transcriptId,
                                                 ApiClient &client, QObject *parent)
    : Cubit(TranscriptSpeakersState{}, parent)
    , m_offline(offline)
    , m_player(player)
    , m_transcriptId(transcriptId)
    , m_transcripts(client)
    , m_sentences(client)
{}

TranscriptSpeakersCubit::~TranscriptSpeakersCubit() = default;

void TranscriptSpeakersCubit::publish(std::optional<QList<TranscriptSpeaker>> speakers,
                                      std::optional<bool> busy, std::optional<bool> saving,
                                      std::optional<bool> loadFailed,
                                      std::optional<qint64> savingSpeakerId)
{
    TranscriptSpeakersState next = state();
    if (speakers)
        next.speakers = std::move(speakers);
    if (busy)
        next.busy = *busy;
    if (saving)
        next.saving = *saving;
    if (loadFailed)
        next.loadFailed = *loadFailed;
    next.savingSpeakerId = savingSpeakerId;
    emitState(std::move(next));
}

bool TranscriptSpeakersCubit::refusesWrite() const
{
    return isClosed() || state().busy || state().loadFailed || !state().speakers;
}

void TranscriptSpeakersCubit::beginWrite(std::optional<qint64> savingSpeakerId)
{
    publish(std::nullopt, true, true, std::nullopt, savingSpeakerId);
}

void TranscriptSpeakersCubit::endWrite()
{
    publish(std::nullopt, false, false, std::nullopt);
}

bool TranscriptSpeakersCubit::ownsPlayer() const
{
    return m_player.playsTranscript(m_transcriptId);
}

QCoro::Task<void> TranscriptSpeakersCubit::load()
{
    if (state().busy || isClosed())
        co_return;
    const LifetimeToken alive = m_lifetime.token();
    publish(std::nullopt, true, std::nullopt, false);
    std::exception_ptr failure;
    try {
        co_await reload();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!alive)
        co_return;
    publish(std::nullopt, false, std::nullopt, std::nullopt);
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<void> TranscriptSpeakersCubit::reload()
{
    const LifetimeToken alive = m_lifetime.token();
    bool failed = false;
    QList<TranscriptSpeaker> speakers;
    try {
        speakers = co_await m_sentences.fetchSpeakers(m_transcriptId);
    } catch (const std::exception &) {
        failed = true;
    }
    if (!alive)
        co_return;
    if (failed)
        publish(std::nullopt, std::nullopt, std::nullopt, true);
    else
        publish(std::move(speakers), std::nullopt, std::nullopt, false);
}

std::optional<qint64> TranscriptSpeakersCubit::currentSpeakerId(const Sentence &sentence) const
{
    if (ownsPlayer()) {
        if (const std::optional<Sentence> own = playerSentenceFor(m_player, sentence))
            return own->speakerId;
    }
    return sentence.speakerId;
}

QList<TranscriptSpeaker> TranscriptSpeakersCubit::reassignmentCandidates(qint64 speakerId) const
{
    QList<TranscriptSpeaker> candidates;
    if (!state().speakers)
        return candidates;
    for (const TranscriptSpeaker &speaker : *state().speakers) {
        if (speaker.id != speakerId)
            candidates.append(speaker);
    }
    return candidates;
}

// A write runs once the speakers are loaded and no other write runs; the state shows it while it
// lasts, and its failure reaches the caller after the state is settled again.
QCoro::Task<bool> TranscriptSpeakersCubit::runWrite(std::optional<qint64> savingSpeakerId,
                                                    std::function<QCoro::Task<void>()> steps)
{
    if (refusesWrite())
        co_return false;
    const LifetimeToken alive = m_lifetime.token();
    beginWrite(savingSpeakerId);
    std::exception_ptr failure;
    try {
        co_await steps();
    } catch (...) {
        failure = std::current_exception();
    }
    if (alive)
        endWrite();
    if (failure)
        std::rethrow_exception(failure);
    co_return true;
}

QCoro::Task<bool> TranscriptSpeakersCubit::selectSpeaker(Sentence sentence, qint64 speakerId)
{
    return runWrite(speakerId, std::bind_front(&TranscriptSpeakersCubit::selectSpeakerSteps, this,
                                               std::move(sentence), speakerId));
}

QCoro::Task<void> TranscriptSpeakersCubit::selectSpeakerSteps(Sentence sentence, qint64 speakerId)
{
    if (currentSpeakerId(sentence) == speakerId)
        co_return;
    const LifetimeToken alive = m_lifetime.token();
    co_await m_sentences.updateSentenceSpeakerId(sentence.id, speakerId);
    alive.throwIfGone();
    const bool owns = ownsPlayer();
    Sentence updated = sentence;
    if (owns) {
        if (std::optional<Sentence> own = playerSentenceFor(m_player, sentence))
            updated = std::move(*own);
    }
    updated.speakerId = speakerId;
    if (owns)
        m_player.updateSentence(updated);
    try {
        QSet<qint64> replaced;
        replaced.insert(updated.id);
        QList<Sentence> patched;
        patched.append(updated);
        co_await m_offline.patchTranscriptSentences(replaced, patched, m_transcriptId,
                                                    QSet<qint64>());
    } catch (const std::exception &) {
        // The offline copy is best effort.
    }
}

QCoro::Task<bool> TranscriptSpeakersCubit::deleteSpeaker(qint64 speakerId,
                                                         std::optional<qint64> replacementId)
{
    return runWrite(std::nullopt, std::bind_front(&TranscriptSpeakersCubit::deleteSpeakerSteps,
                                                  this, speakerId, replacementId));
}

QCoro::Task<void> TranscriptSpeakersCubit::deleteSpeakerSteps(qint64 speakerId,
                                                              std::optional<qint64> replacementId)
{
    const LifetimeToken alive = m_lifetime.token();
    co_await m_sentences.deleteSpeaker(m_transcriptId, speakerId, replacementId);
    alive.throwIfGone();
    StringMap names;
    for (const TranscriptSpeaker &speaker : state().speakers.value_or(QList<TranscriptSpeaker>())) {
        if (speaker.id != speakerId && speaker.name)
            names.insert(QString::number(speaker.id), *speaker.name);
    }
    co_await applyNames(names);
    alive.throwIfGone();
    try {
        co_await m_offline.reassignTranscriptSpeaker(speakerId, replacementId, m_transcriptId);
    } catch (const std::exception &) {
        // The offline copy is best effort.
    }
    alive.throwIfGone();
    if (ownsPlayer())
        m_player.reassignSpeaker(speakerId, replacementId);
    co_await reload();
}

QCoro::Task<bool> TranscriptSpeakersCubit::saveNames(QHash<qint64, QString> names)
{
    return runWrite(std::nullopt, std::bind_front(&TranscriptSpeakersCubit::saveNamesSteps, this,
                                                  std::move(names)));
}

QCoro::Task<void> TranscriptSpeakersCubit::saveNamesSteps(QHash<qint64, QString> names)
{
    StringMap changes;
    for (const TranscriptSpeaker &speaker : state().speakers.value_or(QList<TranscriptSpeaker>())) {
        const auto given = names.constFind(speaker.id);
        if (given == names.constEnd())
            continue;
        const QString name = trimWhiteSpace(*given);
        if (!name.isEmpty() && name != speaker.name.value_or(QString()))
            changes.insert(QString::number(speaker.id), name);
    }
    if (changes.isEmpty())
        co_return;
    const LifetimeToken alive = m_lifetime.token();
    const StringMap answered =
        co_await m_transcripts.updateSubtitleSpeakerNames(m_transcriptId, changes);
    alive.throwIfGone();
    co_await applyNames(answered);
}

QCoro::Task<bool> TranscriptSpeakersCubit::addSpeaker(QString name)
{
    return runWrite(std::nullopt, std::bind_front(&TranscriptSpeakersCubit::addSpeakerSteps, this,
                                                  std::move(name)));
}

QCoro::Task<void> TranscriptSpeakersCubit::addSpeakerSteps(QString name)
{
    qint64 newId = 0;
    const QList<TranscriptSpeaker> loaded = state().speakers.value_or(QList<TranscriptSpeaker>());
    for (const TranscriptSpeaker &speaker : loaded)
        newId = std::max(newId, speaker.id + 1);
    const LifetimeToken alive = m_lifetime.token();
    StringMap added;
    added.insert(QString::number(newId), trimWhiteSpace(name));
    const StringMap answered =
        co_await m_transcripts.updateSubtitleSpeakerNames(m_transcriptId, added);
    alive.throwIfGone();
    co_await applyNames(answered);
    alive.throwIfGone();
    co_await reload();
}

QCoro::Task<void> TranscriptSpeakersCubit::applyNames(StringMap names)
{
    if (ownsPlayer()) {
        if (std::optional<Transcript> transcript = m_player.openTranscript();
            transcript && transcript->subtitle) {
            TranscriptSubtitle subtitle = *transcript->subtitle;
            subtitle.speakerNames = names;
            m_player.updateSubtitle(subtitle);
        }
    }
    QList<TranscriptSpeaker> renamed = state().speakers.value_or(QList<TranscriptSpeaker>());
    for (TranscriptSpeaker &speaker : renamed)
        speaker.name = names.value(QString::number(speaker.id));
    publish(std::move(renamed), std::nullopt, std::nullopt, std::nullopt);
    try {
        co_await m_offline.updateTranscriptSpeakerNames(names, m_transcriptId);
    } catch (const std::exception &) {
        // The offline copy is best effort.
    }
}

} // namespace velmo
