#pragma once

// Saving the sentence editor's corrections: the edited sentences go to the server in one batch,
// then the copies the application keeps follow: the open player's sentences, the offline copy of a
// downloaded transcript and the cached translations. One session serves one visit of the editor;
// its first save is kept, so a second tap while saving, or after success, sends nothing again.

#include "core/async/async_event.h"
#include "core/async/lifetime_guard.h"
#include "features/player/logic/sentence_merge_split_logic.h"
#include "features/player/logic/transcript_edit_collaborators.h"
#include "shared/models/transcript/transcript.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <qcoro/qcorotask.h>

#include <exception>
#include <memory>
#include <optional>

namespace velmo {

class PlayerOfflineAccess;
class TranscriptRepository;
class TranscriptSentencesRepository;

struct SubtitleSaveResult
{
    // The server has the sentences, but the offline copy could not follow.
    bool localSyncFailed = false;
    // The changed sentences are being translated again.
    bool retranslating = false;

    bool operator==(const SubtitleSaveResult &) const = default;
};
size_t qHash(const SubtitleSaveResult &record, size_t seed = 0) noexcept;

// Whether the editor has anything to save: a deleted sentence, a new one, or one that differs
// from the sentence with the same id it opened with.
bool hasSubtitleEdits(const QList<EditableSentence> &baseline,
                      const QList<EditableSentence> &sentences,
                      const QList<qint64> &deletedSentenceIds);

// The batch-update entry of one sentence: "sentenceId" (left out for a new sentence), "text",
// "words" (without absent members), "beginTime", "endTime" and "speakerId" (left out for none).
json::Object subtitleSaveSentenceBody(const EditableSentence &sentence);

namespace detail {
struct StoredSubtitleSave
{
    std::optional<SubtitleSaveResult> result;
    std::exception_ptr error;
    bool settled = false;
    AsyncEvent done;
};
} // namespace detail

class SubtitleSaveSession
{
public:
    // Every collaborator outlives the session; `learningConfig` and `translations` may be none.
    SubtitleSaveSession(const QList<EditableSentence> &baseline,
                        TranscriptEditLearningConfig *learningConfig, PlayerOfflineAccess &offline,
                        TranscriptEditPlayer &player, TranscriptSentencesRepository &sentences,
                        Transcript transcript, TranscriptRepository &transcripts,
                        TranscriptEditTranslations *translations);
    SubtitleSaveSession(const SubtitleSaveSession &) = delete;
    SubtitleSaveSession &operator=(const SubtitleSaveSession &) = delete;

    // The first save's outcome: starts it, or joins it while it runs, or returns its result. A
    // failure before the server accepted the batch is forgotten, so the next call sends again; a
    // later failure is kept.
    QCoro::Task<SubtitleSaveResult> save(QList<qint64> deletedSentenceIds,
                                         QList<EditableSentence> sentences);

    bool isCommitted() const { return m_committed; }

private:
    QCoro::Task<void> drive(std::shared_ptr<detail::StoredSubtitleSave> stored,
                            QList<qint64> deletedSentenceIds, QList<EditableSentence> sentences);
    QCoro::Task<SubtitleSaveResult> run(QList<qint64> deletedSentenceIds,
                                        QList<EditableSentence> sentences);
    QCoro::Task<qint64> resolveSubtitleId();
    QCoro::Task<bool> syncOffline(QSet<qint64> replacedIds, QList<Sentence> saved,
                                  QSet<qint64> staleKeys);
    QCoro::Task<void> retranslate(QList<qint64> ids, std::optional<QString> targetLanguage);
    void syncPlayerPosition();
    bool ownsPlayer() const;
    bool ownsTranslations(const std::optional<QString> &targetLanguage) const;
    void record(const QString &event, std::exception_ptr error = nullptr,
                std::optional<QString> result = std::nullopt);

    QHash<qint64, EditableSentence> m_baseline;
    TranscriptEditLearningConfig *m_learningConfig;
    PlayerOfflineAccess &m_offline;
    TranscriptEditPlayer &m_player;
    TranscriptSentencesRepository &m_sentences;
    Transcript m_transcript;
    TranscriptRepository &m_transcripts;
    TranscriptEditTranslations *m_translations;
    std::shared_ptr<detail::StoredSubtitleSave> m_stored;
    bool m_committed = false;
    LifetimeGuard m_lifetime{"The subtitle save session"};
};

} // namespace velmo
