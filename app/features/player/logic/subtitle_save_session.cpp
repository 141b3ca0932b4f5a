#include "features/player/logic/subtitle_save_session.h"

#include "core/api_client/api_exceptions.h"
#include "core/utils/record_hash.h"
#include "core/utils/white_space.h"
#include "features/player/cubit/player_render_cubit.h"
#include "shared/repository/transcript_repository.h"
#include "shared/repository/transcript_sentences_repository.h"
#include "shared/services/crash_reporting/crash_thrown.h"

namespace velmo {

VELMO_RECORD_HASH(SubtitleSaveResult)

namespace {

// Whether a sentence differs from the one the editor opened with (none counts as a change).
bool sentenceChanged(const EditableSentence &current, const EditableSentence *baseline)
{
    return !baseline || current.text != baseline->text || current.words != baseline->words ||
           current.beginTime != baseline->beginTime || current.endTime != baseline->endTime ||
           current.speakerId != baseline->speakerId;
}

const EditableSentence *baselineOf(const QHash<qint64, EditableSentence> &baseline,
                                   const EditableSentence &sentence)
{
    if (!sentence.id)
        return nullptr;
    const auto it = baseline.constFind(*sentence.id);
    return it == baseline.constEnd() ? nullptr : &it.value();
}

json::Object wordBody(const Word &word)
{
    json::Object body = word.toJson();
    for (auto it = body.begin(); it != body.end();) {
        if (it->value().is_null())
            it = body.erase(it);
        else
            ++it;
    }
    return body;
}

} // namespace

bool hasSubtitleEdits(const QList<EditableSentence> &baseline,
                      const QList<EditableSentence> &sentences,
                      const QList<qint64> &deletedSentenceIds)
{
    if (!deletedSentenceIds.isEmpty())
        return true;
    QHash<qint64, EditableSentence> byId;
    for (const EditableSentence &sentence : baseline) {
        if (sentence.id)
            byId.insert(*sentence.id, sentence);
    }
    for (const EditableSentence &sentence : sentences) {
        if (sentenceChanged(sentence, baselineOf(byId, sentence)))
            return true;
    }
    return false;
}

json::Object subtitleSaveSentenceBody(const EditableSentence &sentence)
{
    json::Object body;
    if (sentence.id)
        body["sentenceId"] = *sentence.id;
    body["text"] = json::fromQString(sentence.text);
    json::Array words;
    for (const Word &word : sentence.words)
        words.push_back(wordBody(word));
    body["words"] = std::move(words);
    body["beginTime"] = sentence.beginTime;
    body["endTime"] = sentence.endTime;
    if (sentence.speakerId)
        body["speakerId"] = *sentence.speakerId;
    return body;
}

SubtitleSaveSession::SubtitleSaveSession(const QList<EditableSentence> &baseline,
                                         TranscriptEditLearningConfig *learningConfig,
                                         PlayerOfflineAccess &offline, TranscriptEditPlayer &player,
                                         TranscriptSentencesRepository &sentences,
                                         Transcript transcript, TranscriptRepository &transcripts,
                                         TranscriptEditTranslations *translations)
    : m_learningConfig(learningConfig)
    , m_offline(offline)
    , m_player(player)
    , m_sentences(sentences)
    , m_transcript(std::move(transcript))
    , m_transcripts(transcripts)
    , m_translations(translations)
{
    for (const EditableSentence &sentence : baseline) {
        if (sentence.id)
            m_baseline.insert(*sentence.id, sentence.copy());
    }
}

QCoro::Task<SubtitleSaveResult> SubtitleSaveSession::save(QList<qint64> deletedSentenceIds,
                                                          QList<EditableSentence> sentences)
{
    std::shared_ptr<detail::StoredSubtitleSave> stored = m_stored;
    if (!stored) {
        stored = std::make_shared<detail::StoredSubtitleSave>();
        m_stored = stored;
        drive(stored, std::move(deletedSentenceIds), std::move(sentences));
    }
    if (!stored->settled)
        co_await stored->done.wait();
    if (stored->error)
        std::rethrow_exception(stored->error);
    co_return SubtitleSaveResult(*stored->result);
}

QCoro::Task<void> SubtitleSaveSession::drive(std::shared_ptr<detail::StoredSubtitleSave> stored,
                                             QList<qint64> deletedSentenceIds,
                                             QList<EditableSentence> sentences)
{
    const LifetimeToken alive = m_lifetime.token();
    try {
        stored->result = co_await run(std::move(deletedSentenceIds), std::move(sentences));
    } catch (...) {
        stored->error = std::current_exception();
    }
    if (stored->error && alive) {
        if (!m_committed && m_stored == stored)
            m_stored.reset();
        record(QStringLiteral("subtitle_save_failed"), stored->error);
    }
    stored->settled = true;
    stored->done.notifyAll();
}

QCoro::Task<SubtitleSaveResult> SubtitleSaveSession::run(QList<qint64> deletedSentenceIds,
                                                         QList<EditableSentence> sentences)
{
    const LifetimeToken alive = m_lifetime.token();
    if (!ownsPlayer())
        throw BadStateException(QStringLiteral("The editor no longer owns this transcript"));

    QList<EditableSentence> changed;
    for (const EditableSentence &sentence : sentences) {
        if (sentenceChanged(sentence, baselineOf(m_baseline, sentence)))
            changed.append(sentence.copy());
    }

    std::optional<QString> targetLanguage;
    QSet<qint64> userEdited;
    if (m_translations) {
        targetLanguage = m_translations->translationTargetLanguage();
        if (!m_translations->isTranslationsClosed() &&
            m_translations->servedTranscriptId() == m_transcript.id)
            userEdited = m_translations->userEditedSentenceIds();
    }

    record(QStringLiteral("subtitle_save_started"));

    const qint64 subtitleId = co_await resolveSubtitleId();
    alive.throwIfGone();

    QList<json::Object> bodies;
    for (const EditableSentence &sentence : changed)
        bodies.append(subtitleSaveSentenceBody(sentence));
    const QList<Sentence> saved =
        co_await m_sentences.batchUpdateSentences(subtitleId, bodies, deletedSentenceIds);
    alive.throwIfGone();
    m_committed = true;

    QSet<qint64> replacedIds(deletedSentenceIds.cbegin(), deletedSentenceIds.cend());
    for (const EditableSentence &sentence : changed) {
        if (sentence.id)
            replacedIds.insert(*sentence.id);
    }

    QList<qint64> retranslateIds;
    QSet<qint64> staleKeys;
    for (const Sentence &sentence : saved) {
        const auto base = m_baseline.constFind(sentence.id);
        const bool isNew = base == m_baseline.constEnd();
        if (!isNew && base->text == sentence.text)
            continue;
        if (isNew || !userEdited.contains(sentence.sentenceId)) {
            retranslateIds.append(sentence.id);
            staleKeys.insert(sentence.sentenceId);
        }
    }
    for (qint64 id : deletedSentenceIds) {
        const auto base = m_baseline.constFind(id);
        if (base != m_baseline.constEnd() && base->sentenceId)
            staleKeys.insert(*base->sentenceId);
    }

    const bool offlineSynced = co_await syncOffline(replacedIds, saved, staleKeys);
    alive.throwIfGone();
    SubtitleSaveResult result;
    result.localSyncFailed = !offlineSynced;

    if (ownsPlayer())
        m_player.batchReplaceSentences(replacedIds, saved);
    syncPlayerPosition();

    const bool ownsTranslationsNow = ownsTranslations(targetLanguage);
    if (ownsTranslationsNow)
        m_translations->removeTranslateSentences(staleKeys, replacedIds);
    result.retranslating = ownsTranslationsNow && !retranslateIds.isEmpty();

    record(QStringLiteral("subtitle_save_completed"), nullptr,
           result.localSyncFailed ? QStringLiteral("local_sync_failed") : QStringLiteral("saved"));
    // Not awaited: the save is done once the server and the local copies have the sentences.
    if (result.retranslating)
        retranslate(retranslateIds, targetLanguage);
    co_return result;
}

QCoro::Task<qint64> SubtitleSaveSession::resolveSubtitleId()
{
    if (m_transcript.subtitle)
        co_return m_transcript.subtitle->id;
    const LifetimeToken alive = m_lifetime.token();
    const Transcript fetched =
        co_await m_transcripts.getTranscript(QString::number(m_transcript.id));
    alive.throwIfGone();
    if (!fetched.subtitle)
        throw PlainException(QStringLiteral("Subtitle not found"));
    if (ownsPlayer())
        m_player.updateSubtitle(*fetched.subtitle);
    co_return fetched.subtitle->id;
}

// True when there is no offline copy, or the copy followed the change.
QCoro::Task<bool> SubtitleSaveSession::syncOffline(QSet<qint64> replacedIds, QList<Sentence> saved,
                                                   QSet<qint64> staleKeys)
{
    const LifetimeToken alive = m_lifetime.token();
    const qint64 transcriptId = m_transcript.id;
    try {
        if (!co_await m_offline.needsSubtitleSync(transcriptId))
            co_return true;
        co_return co_await m_offline.patchTranscriptSentences(replacedIds, saved, transcriptId,
                                                              staleKeys);
    } catch (...) {
        if (alive)
            record(QStringLiteral("subtitle_offline_sync_failed"), std::current_exception());
    }
    co_return false;
}

void SubtitleSaveSession::syncPlayerPosition()
{
    if (m_player.isSessionClosed() || !m_player.isSessionOpen() || !m_learningConfig ||
        m_learningConfig->isLearningConfigClosed())
        return;
    const std::optional<MediaDuration> position = m_player.openEnginePosition();
    if (!position)
        return;
    const std::optional<int> index = m_learningConfig->resolveSentenceIndexForPosition(*position);
    if (index && *index >= 0)
        m_learningConfig->setCurrentSentenceIndex(*index);
}

QCoro::Task<void> SubtitleSaveSession::retranslate(QList<qint64> ids,
                                                   std::optional<QString> targetLanguage)
{
    const LifetimeToken alive = m_lifetime.token();
    try {
        const QList<TranslateSentence> translated =
            co_await m_translations->retranslateAfterEdit(std::move(ids));
        if (!alive || translated.isEmpty())
            co_return;
        std::optional<QString> language;
        for (const TranslateSentence &sentence : translated) {
            const QString own = trimWhiteSpace(sentence.targetLanguage.value_or(QString()));
            if (language && *language != own)
                co_return;
            language = own;
        }
        if (!language || language->isEmpty() || !ownsTranslations(targetLanguage))
            co_return;
        co_await m_offline.patchTranscriptTranslations(*language, m_transcript.id, translated);
    } catch (...) {
        if (alive)
            record(QStringLiteral("subtitle_translation_sync_failed"), std::current_exception());
    }
}

bool SubtitleSaveSession::ownsPlayer() const
{
    return m_player.playsTranscript(m_transcript.id);
}

bool SubtitleSaveSession::ownsTranslations(const std::optional<QString> &targetLanguage) const
{
    return ownsPlayer() && m_translations && !m_translations->isTranslationsClosed() &&
           m_translations->servedTranscriptId() == m_transcript.id &&
           m_translations->translationTargetLanguage() == targetLanguage;
}

void SubtitleSaveSession::record(const QString &event, std::exception_ptr error,
                                 std::optional<QString> result)
{
    json::Object data;
    data["transcript_id"] = m_transcript.id;
    if (error)
        data["error_type"] = json::fromQString(crashThrownFrom(error).typeName);
    if (result)
        data["result"] = json::fromQString(*result);
    try {
        m_player.recordEditDiagnostic(event, data);
    } catch (...) {
        // Diagnostics never fail a save.
    }
}

} // namespace velmo
