#pragma once

// What the transcript editing holders (the subtitle save session, the speakers holder) use of the
// player route's other holders: the media session, the learning configuration and the
// translations. Each is a small interface so that the holders see only these operations.

#include "core/json/json.h"
#include "core/player/adapter/t_player_adapter.h"
#include "shared/models/transcript/subtitle.h"
#include "shared/models/transcript/transcript.h"
#include "shared/models/transcript/translation.h"

#include <QList>
#include <QSet>
#include <QString>
#include <qcoro/qcorotask.h>

#include <optional>

namespace velmo {

// The player's media session. The "open" reads answer only while the session is open (its
// success state); otherwise none.
class TranscriptEditPlayer
{
public:
    virtual ~TranscriptEditPlayer() = default;

    virtual bool isSessionClosed() const = 0;
    virtual bool isSessionOpen() const = 0;
    virtual std::optional<Transcript> openTranscript() const = 0;
    virtual std::optional<QList<Sentence>> openSentences() const = 0;
    // The media engine's position.
    virtual std::optional<MediaDuration> openEnginePosition() const = 0;

    // Each changes the open session's copy only; nothing otherwise.
    virtual void updateSubtitle(const TranscriptSubtitle &subtitle) = 0;
    virtual void batchReplaceSentences(const QSet<qint64> &removedIds,
                                       const QList<Sentence> &replacements) = 0;
    virtual void updateSentence(const Sentence &sentence) = 0;
    virtual void reassignSpeaker(qint64 fromSpeakerId, std::optional<qint64> toSpeakerId) = 0;
    // A control diagnostic event; failures are swallowed.
    virtual void recordEditDiagnostic(const QString &event, const json::Object &data) = 0;

    // Whether the session is open on the transcript `transcriptId`.
    bool playsTranscript(qint64 transcriptId) const
    {
        if (isSessionClosed() || !isSessionOpen())
            return false;
        const std::optional<Transcript> transcript = openTranscript();
        return transcript && transcript->id == transcriptId;
    }
};

// The learning configuration of the player route.
class TranscriptEditLearningConfig
{
public:
    virtual ~TranscriptEditLearningConfig() = default;

    virtual bool isLearningConfigClosed() const = 0;
    // The index of the sentence the loop treats as current at `position`, none without
    // sentences.
    virtual std::optional<int> resolveSentenceIndexForPosition(MediaDuration position) = 0;
    // Makes that sentence the loop's current one; nothing once closed.
    virtual void setCurrentSentenceIndex(int index) = 0;
};

// The translations shown in the player route.
class TranscriptEditTranslations
{
public:
    virtual ~TranscriptEditTranslations() = default;

    virtual bool isTranslationsClosed() const = 0;
    // The transcript whose translations are held, none before one is served.
    virtual std::optional<qint64> servedTranscriptId() const = 0;
    virtual std::optional<QString> translationTargetLanguage() const = 0;
    // The `sentenceId`s of the held translations that the user edited.
    virtual QSet<qint64> userEditedSentenceIds() const = 0;
    // Drops the translations filed under `sentenceIds` and forgets that the sentences `ids` were
    // loaded; nothing when closed or when `sentenceIds` is empty.
    virtual void removeTranslateSentences(const QSet<qint64> &sentenceIds,
                                          const QSet<qint64> &ids) = 0;
    // Translates the sentences again by force; the translations, or none when that fails.
    virtual QCoro::Task<QList<TranslateSentence>> retranslateAfterEdit(QList<qint64> ids) = 0;
};

} // namespace velmo
