#pragma once

// The speakers of one transcript, behind the speaker dialog: loads them from the server, assigns
// a speaker to a sentence, adds, renames and deletes speakers (handing a deleted speaker's
// sentences to another one). After each change the open player (while it plays this transcript)
// and the offline copy of a downloaded transcript follow, so the subtitles show the new speakers
// without a reload. One load or write runs at a time; a second request meanwhile is refused.

#include "core/async/lifetime_guard.h"
#include "core/utils/string_map.h"
#include "shared/cubit/cubit.h"
#include "shared/models/transcript/speaker_segment.h"
#include "shared/models/transcript/subtitle.h"
#include "shared/repository/transcript_repository.h"
#include "shared/repository/transcript_sentences_repository.h"

#include <QHash>
#include <QList>
#include <QString>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace velmo {

class ApiClient;
class PlayerOfflineAccess;
class TranscriptEditPlayer;

struct TranscriptSpeakersState
{
    // None until the first load succeeds.
    std::optional<QList<TranscriptSpeaker>> speakers;
    // A load or a write runs.
    bool busy = false;
    // A write runs.
    bool saving = false;
    bool loadFailed = false;
    // The speaker a running assignment gives.
    std::optional<qint64> savingSpeakerId;

    bool operator==(const TranscriptSpeakersState &) const = default;
};
size_t qHash(const TranscriptSpeakersState &record, size_t seed = 0) noexcept;

class TranscriptSpeakersCubit : public Cubit<TranscriptSpeakersState>
{
    Q_OBJECT
public:
    // `offline` and `player` outlive the holder; it makes its own repositories on `client`.
    TranscriptSpeakersCubit(PlayerOfflineAccess &offline, TranscriptEditPlayer &player,
                            qint64 transcriptId, ApiClient &client, QObject *parent = nullptr);
    ~TranscriptSpeakersCubit() override;

    qint64 transcriptId() const { return m_transcriptId; }

    // Loads the speakers; ignored while busy or closed.
    QCoro::Task<void> load();
    // The sentence's speaker as the open player has it, else as given.
    std::optional<qint64> currentSpeakerId(const Sentence &sentence) const;
    // The loaded speakers except `speakerId`.
    QList<TranscriptSpeaker> reassignmentCandidates(qint64 speakerId) const;

    // The writes answer false, doing nothing, when the holder is closed or busy, the last load
    // failed or no speakers are loaded; true once done. A failed step fails the write.
    QCoro::Task<bool> selectSpeaker(Sentence sentence, qint64 speakerId);
    QCoro::Task<bool> deleteSpeaker(qint64 speakerId, std::optional<qint64> replacementId);
    // New names by speaker id; blank names and unchanged ones are left out.
    QCoro::Task<bool> saveNames(QHash<qint64, QString> names);
    QCoro::Task<bool> addSpeaker(QString name);

private:
    // Publishes the given fields over the current ones; `savingSpeakerId` is never carried
    // over.
    void publish(std::optional<QList<TranscriptSpeaker>> speakers, std::optional<bool> busy,
                 std::optional<bool> saving, std::optional<bool> loadFailed,
                 std::optional<qint64> savingSpeakerId = std::nullopt);
    bool refusesWrite() const;
    QCoro::Task<bool> runWrite(std::optional<qint64> savingSpeakerId,
                               std::function<QCoro::Task<void>()> steps);
    void beginWrite(std::optional<qint64> savingSpeakerId);
    void endWrite();
    bool ownsPlayer() const;

    QCoro::Task<void> reload();
    QCoro::Task<void> selectSpeakerSteps(Sentence sentence, qint64 speakerId);
    QCoro::Task<void> deleteSpeakerSteps(qint64 speakerId, std::optional<qint64> replacementId);
    QCoro::Task<void> saveNamesSteps(QHash<qint64, QString> names);
    QCoro::Task<void> addSpeakerSteps(QString name);
    QCoro::Task<void> applyNames(StringMap names);

    PlayerOfflineAccess &m_offline;
    TranscriptEditPlayer &m_player;
    qint64 m_transcriptId;
    TranscriptRepository m_transcripts;
    TranscriptSentencesRepository m_sentences;
    LifetimeGuard m_lifetime{"The transcript speakers holder"};
};

} // namespace velmo
