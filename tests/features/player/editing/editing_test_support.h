#pragma once

// Recording stand-ins for what the transcript editing holders reach: the player's media session,
// the learning configuration, the translations and the offline copies.

#include "features/player/cubit/player_render_cubit.h"
#include "features/player/logic/transcript_edit_collaborators.h"

#include <QList>
#include <QSet>
#include <QString>

#include <optional>
#include <stdexcept>
#include <utility>

namespace velmo::testing {

class RecordingPlayer : public TranscriptEditPlayer
{
public:
    bool isSessionClosed() const override { return closed; }
    bool isSessionOpen() const override { return open; }
    std::optional<Transcript> openTranscript() const override
    {
        return open ? transcript : std::nullopt;
    }
    std::optional<QList<Sentence>> openSentences() const override
    {
        return open ? sentences : std::nullopt;
    }
    std::optional<MediaDuration> openEnginePosition() const override
    {
        return open ? position : std::nullopt;
    }
    void updateSubtitle(const TranscriptSubtitle &subtitle) override
    {
        subtitles.append(subtitle);
        if (transcript)
            transcript->subtitle = subtitle;
    }
    void batchReplaceSentences(const QSet<qint64> &removedIds,
                               const QList<Sentence> &replacements) override
    {
        replacedBatches.append({removedIds, replacements});
    }
    void updateSentence(const Sentence &sentence) override
    {
        updatedSentences.append(sentence);
        if (!sentences)
            return;
        for (Sentence &own : *sentences) {
            if (own.id == sentence.id)
                own = sentence;
        }
    }
    void reassignSpeaker(qint64 fromSpeakerId, std::optional<qint64> toSpeakerId) override
    {
        reassignments.append({fromSpeakerId, toSpeakerId});
        if (!sentences)
            return;
        for (Sentence &own : *sentences) {
            if (own.speakerId == fromSpeakerId)
                own.speakerId = toSpeakerId;
        }
    }
    void recordEditDiagnostic(const QString &event, const json::Object &data) override
    {
        diagnostics.append({event, data});
    }

    QStringList diagnosticEvents() const
    {
        QStringList events;
        for (const auto &entry : diagnostics)
            events.append(entry.first);
        return events;
    }

    // Open on `transcriptId` with these sentences.
    void openOn(qint64 transcriptId, QList<Sentence> list = {})
    {
        Transcript t;
        t.id = transcriptId;
        TranscriptSubtitle subtitle;
        subtitle.id = 900 + transcriptId;
        t.subtitle = subtitle;
        transcript = t;
        sentences = std::move(list);
        open = true;
    }

    bool closed = false;
    bool open = false;
    std::optional<Transcript> transcript;
    std::optional<QList<Sentence>> sentences;
    std::optional<MediaDuration> position;

    QList<TranscriptSubtitle> subtitles;
    QList<std::pair<QSet<qint64>, QList<Sentence>>> replacedBatches;
    QList<Sentence> updatedSentences;
    QList<std::pair<qint64, std::optional<qint64>>> reassignments;
    QList<std::pair<QString, json::Object>> diagnostics;
};

class RecordingLearningConfig : public TranscriptEditLearningConfig
{
public:
    bool isLearningConfigClosed() const override { return closed; }
    std::optional<int> resolveSentenceIndexForPosition(MediaDuration position) override
    {
        resolvedPositions.append(position);
        return index;
    }
    void setCurrentSentenceIndex(int value) override { currentIndices.append(value); }

    bool closed = false;
    std::optional<int> index;
    QList<MediaDuration> resolvedPositions;
    QList<int> currentIndices;
};

class RecordingTranslations : public TranscriptEditTranslations
{
public:
    bool isTranslationsClosed() const override { return closed; }
    std::optional<qint64> servedTranscriptId() const override { return served; }
    std::optional<QString> translationTargetLanguage() const override { return targetLanguage; }
    QSet<qint64> userEditedSentenceIds() const override { return userEdited; }
    void removeTranslateSentences(const QSet<qint64> &sentenceIds, const QSet<qint64> &ids) override
    {
        if (failRemoval)
            throw std::runtime_error("translation state broken");
        removals.append({sentenceIds, ids});
    }
    QCoro::Task<QList<TranslateSentence>> retranslateAfterEdit(QList<qint64> ids) override
    {
        retranslated.append(ids);
        if (switchLanguageOnRetranslate)
            targetLanguage = switchLanguageOnRetranslate;
        if (failRetranslation)
            throw std::runtime_error("translation failed");
        QList<TranslateSentence> copy = answer;
        co_return copy;
    }

    bool closed = false;
    std::optional<qint64> served;
    std::optional<QString> targetLanguage;
    QSet<qint64> userEdited;
    bool failRemoval = false;
    bool failRetranslation = false;
    std::optional<QString> switchLanguageOnRetranslate;
    QList<TranslateSentence> answer;

    QList<std::pair<QSet<qint64>, QSet<qint64>>> removals;
    QList<QList<qint64>> retranslated;
};

// Offline copies: `downloaded` says whether this transcript has one.
class RecordingOffline : public PlayerOfflineAccess
{
public:
    QCoro::Task<std::optional<PlayerDownloadRecord>> localRecord(QString) override
    {
        co_return std::nullopt;
    }
    QCoro::Task<std::optional<QString>> resolveLocal(QString) override { co_return std::nullopt; }
    QCoro::Task<std::optional<Transcript>> loadTranscript(QString, QStringList) override
    {
        co_return std::nullopt;
    }

    QCoro::Task<bool> needsSubtitleSync(qint64 transcriptId) override
    {
        syncChecks.append(transcriptId);
        co_return downloaded;
    }
    QCoro::Task<bool> patchTranscriptSentences(QSet<qint64> replacedIds, QList<Sentence> sentences,
                                               qint64 transcriptId,
                                               QSet<qint64> staleTranslationSentenceIds) override
    {
        sentencePatches.append({replacedIds, sentences, transcriptId, staleTranslationSentenceIds});
        if (failWrites)
            throw std::runtime_error("offline store broken");
        co_return downloaded &&writesSucceed;
    }
    QCoro::Task<bool> patchTranscriptTranslations(QString targetLanguage, qint64 transcriptId,
                                                  QList<TranslateSentence> sentences) override
    {
        translationPatches.append({targetLanguage, transcriptId, sentences});
        co_return downloaded;
    }
    QCoro::Task<bool> reassignTranscriptSpeaker(qint64 speakerId, std::optional<qint64> replacement,
                                                qint64 transcriptId) override
    {
        speakerReassignments.append({speakerId, replacement, transcriptId});
        co_return downloaded;
    }
    QCoro::Task<bool> updateTranscriptSpeakerNames(StringMap speakerNames,
                                                   qint64 transcriptId) override
    {
        nameUpdates.append({speakerNames, transcriptId});
        co_return downloaded;
    }

    struct SentencePatch
    {
        QSet<qint64> replacedIds;
        QList<Sentence> sentences;
        qint64 transcriptId = 0;
        QSet<qint64> staleKeys;
    };
    struct TranslationPatch
    {
        QString targetLanguage;
        qint64 transcriptId = 0;
        QList<TranslateSentence> sentences;
    };
    struct SpeakerReassignment
    {
        qint64 speakerId = 0;
        std::optional<qint64> replacement;
        qint64 transcriptId = 0;
    };

    bool downloaded = false;
    bool writesSucceed = true;
    bool failWrites = false;
    QList<qint64> syncChecks;
    QList<SentencePatch> sentencePatches;
    QList<TranslationPatch> translationPatches;
    QList<SpeakerReassignment> speakerReassignments;
    QList<std::pair<StringMap, qint64>> nameUpdates;
};

} // namespace velmo::testing
