#pragma once

// The server's translation area under the prefix "/translate": the translation of a transcript
// as a server task, sentence translations and the user's corrections of them, free text blocks,
// word explanations (whole or streamed), word morphology and the translations an export needs.
// The server translates; nothing is kept here.

#include "core/api_client/repository_frame.h"
#include "shared/models/transcript/translation.h"
#include "shared/models/word/translate.h"
#include "shared/models/word/word_detail_stream_event.h"
#include "shared/models/word/word_morphology.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

#include <qcoro/qcorotask.h>

namespace velmo {

// The progress of a transcript translation task.
struct TranslationProgress
{
    qint64 completed = 0;
    qint64 failed = 0;
    double percentage = 0;
    QString status = QStringLiteral("PENDING");
    qint64 succeeded = 0;
    qint64 total = 0;

    bool operator==(const TranslationProgress &) const = default;
    // Numbers truncated to integers and 0 when absent; status "PENDING" when absent.
    static TranslationProgress fromJson(const json::Value &value);
};
size_t qHash(const TranslationProgress &record, size_t seed = 0) noexcept;

struct TranslationStart
{
    TranslationProgress progress;
    qint64 translateId = 0;

    bool operator==(const TranslationStart &) const = default;
};
size_t qHash(const TranslationStart &record, size_t seed = 0) noexcept;

struct ExportTranslations
{
    QList<qint64> missingSentenceIds;
    QList<TranslateSentence> translations;

    bool operator==(const ExportTranslations &) const = default;
};
size_t qHash(const ExportTranslations &record, size_t seed = 0) noexcept;

struct ExportTranslationStatus
{
    qint64 totalSentenceCount = 0;
    qint64 translatedCount = 0;
    qint64 remainingSentenceCount = 0;
    bool usesLegacyModel = false;

    bool operator==(const ExportTranslationStatus &) const = default;
};
size_t qHash(const ExportTranslationStatus &record, size_t seed = 0) noexcept;

// What a word explanation is asked about.
struct WordDetailQuery
{
    QString word;
    QString transcriptId;
    std::optional<qint64> sentenceId;
    std::optional<QString> sentence;
    QString wordType;
    // Only the streamed request sends these two.
    std::optional<QString> blockKey;
    std::optional<int> wordIndex;
};

// The streamed word explanation: partial details while the server writes, then the complete one.
// The request starts with the first next(); cancel() or destroying the stream ends it.
class WordDetailStream
{
public:
    WordDetailStream(SseMessageStream messages, QString requestedWord)
        : m_messages(std::move(messages))
        , m_requestedWord(std::move(requestedWord))
    {}

    // The next event; nothing once the server's stream ended or the request was cancelled.
    // Throws PlainException for an "error" event and for a failed request.
    QCoro::Task<std::optional<WordDetailStreamEvent>> next();
    void cancel() { m_messages.cancel(); }

private:
    SseMessageStream m_messages;
    QString m_requestedWord;
};

// The word detail of a "partial" event's object; the requested word stands in for an empty text.
WordTranslate partialWordDetail(const json::Object &object, const QString &requestedWord);

// A text to translate and the caller's key, under which its translation comes back.
struct TextBlock
{
    QString key;
    QString text;
};

class TranslateRepository : public Repository
{
public:
    static constexpr std::chrono::seconds exportReceiveTimeout{600};
    static constexpr std::chrono::seconds blockReceiveTimeout{300};

    explicit TranslateRepository(ApiClient &client, QString prefix = QStringLiteral("/translate"))
        : Repository(std::move(prefix), client)
    {}

    // The target language is sent only when given and not empty. Every operation but
    // getExistingTranslations and getWordMorphology throws the server's message or its own
    // fallback.
    QCoro::Task<TranslationStart>
    startTranscriptTranslation(qint64 transcriptId,
                               const std::optional<QString> &targetLanguage) const;
    QCoro::Task<TranslationProgress>
    getTranscriptTranslationProgress(qint64 transcriptId,
                                     const std::optional<QString> &targetLanguage) const;
    QCoro::Task<std::optional<Translate>>
    getTranscriptTranslationResult(qint64 transcriptId,
                                   const std::optional<QString> &targetLanguage) const;
    // An empty list on any failure.
    QCoro::Task<QList<TranslateSentence>>
    getExistingTranslations(QList<qint64> sentenceIds,
                            const std::optional<QString> &targetLanguage) const;
    QCoro::Task<QList<TranslateSentence>>
    getOrTranslateSentences(QList<qint64> sentenceIds,
                            const std::optional<QString> &targetLanguage) const;
    QCoro::Task<std::optional<TranslateSentence>>
    getOrTranslateSentence(qint64 sentenceId, const std::optional<QString> &targetLanguage) const;
    // The query's block key and word index are not sent.
    QCoro::Task<std::optional<WordTranslate>> getWordDetail(WordDetailQuery query) const;
    WordDetailStream getWordDetailStream(const WordDetailQuery &query,
                                         std::optional<CancelToken> cancelToken) const;
    QCoro::Task<std::optional<WordTranslate>> getStandaloneWordDetail(
        QString word, QString sentence, QString wordType,
        std::optional<QString> sourceLanguage = std::nullopt,
        std::optional<qint64> translationContextTranscriptId = std::nullopt) const;
    // Nothing on any failure.
    QCoro::Task<std::optional<WordMorphology>>
    getWordMorphology(QString word,
                      std::optional<qint64> translationContextTranscriptId = std::nullopt) const;
    QCoro::Task<ExportTranslationStatus>
    getExportScopeTranslationStatus(qint64 transcriptId, QList<qint64> segmentIds,
                                    const std::optional<QString> &targetLanguage) const;
    // May run for minutes: waits up to exportReceiveTimeout for the answer.
    QCoro::Task<ExportTranslations>
    getExportScopeTranslations(qint64 transcriptId, QList<qint64> segmentIds,
                               const std::optional<QString> &targetLanguage) const;

    // POST <prefix>/blocks, waiting up to blockReceiveTimeout: block key to translation. Nothing
    // is sent for no blocks. Items marked "failed" and items without a key are left out, an item
    // without `translated` gives ""; throws the server's message or "Failed to translate
    // blocks".
    QCoro::Task<QHash<QString, QString>> translateBlocks(QList<TextBlock> blocks,
                                                         qint64 transcriptId) const;
    // PATCH <prefix>/sentence/<translation id> with the corrected text. Throws the server's
    // message or "Failed to update translate sentence".
    QCoro::Task<TranslateSentence> updateTranslateSentence(qint64 translationId,
                                                           QString translated) const;
};

// The word-detail request body, keys in the server's order; a sentence id and a block key given
// together are both left out.
json::Object wordDetailRequestBody(const WordDetailQuery &query);

} // namespace velmo
