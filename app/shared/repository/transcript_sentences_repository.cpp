#include "shared/repository/transcript_sentences_repository.h"

#include "shared/repository/repository_parse.h"

#include "core/utils/record_hash.h"

#include <QSet>

namespace velmo {

VELMO_RECORD_HASH(ExportScopeSentences)

namespace transcript_sentences_detail {

ApiParse<std::optional<QList<Sentence>>> sentencesOrNothing()
{
    return repository_parse::listOrNothing<Sentence>();
}

struct ExportScopePage
{
    qint64 durationMs = 0;
    qint64 sentenceCount = 0;
    QList<Sentence> sentences;
};

ExportScopePage readExportScopePage(const json::Value &data)
{
    const json::ObjectReader in(data, "data");
    const json::Value scopeValue = in.required<json::Value>("scope");
    const json::ObjectReader scope(scopeValue, "scope");
    ExportScopePage page;
    page.sentences = in.required<QList<Sentence>>("sentences");
    page.sentenceCount = scope.optional<qint64>("sentenceCount").value_or(0);
    page.durationMs = scope.optional<qint64>("contentDurationMs").value_or(0);
    return page;
}

std::optional<ExportScopePage> exportScopePageOrNothing(const json::Value &data)
{
    return readExportScopePage(data);
}

// Appends the page and tells whether it brought a sentence the collection lacked.
bool appendNew(QList<Sentence> &collected, QSet<qint64> &seen, const QList<Sentence> &page)
{
    bool grew = false;
    for (const Sentence &sentence : page) {
        if (!seen.contains(sentence.id)) {
            seen.insert(sentence.id);
            grew = true;
        }
    }
    collected.append(page);
    return grew;
}

} // namespace transcript_sentences_detail

using namespace transcript_sentences_detail;

QCoro::Task<QList<Sentence>>
TranscriptSentencesRepository::fetchSentences(qint64 transcriptId, bool includeWords,
                                              std::optional<int> limit, std::optional<int> offset,
                                              std::optional<CancelToken> cancelToken) const
{
    GetOptions options;
    if (limit)
        options.queryParameters["limit"] = QString::number(*limit).toStdString();
    if (offset)
        options.queryParameters["offset"] = QString::number(*offset).toStdString();
    if (!includeWords)
        options.queryParameters["includeWords"] = "false";
    options.cancelToken = std::move(cancelToken);
    options.decodeOnWorker = true;
    const auto result = co_await client().get<std::optional<QList<Sentence>>>(
        path(u"/") + QString::number(transcriptId), sentencesOrNothing(), std::move(options));
    co_return dataOrThrowMessage(result, QStringLiteral("Failed to fetch sentences"))
        .value_or(QList<Sentence>());
}

QCoro::Task<QList<Sentence>>
TranscriptSentencesRepository::fetchAllSentences(qint64 transcriptId, bool includeWords) const
{
    QList<Sentence> collected;
    QSet<qint64> seen;
    int offset = 0;
    while (true) {
        const QList<Sentence> page =
            co_await fetchSentences(transcriptId, includeWords, pageSize, offset);
        const bool grew = appendNew(collected, seen, page);
        if (page.size() != pageSize || !grew)
            break;
        offset += pageSize;
    }
    co_return collected;
}

QCoro::Task<QList<Sentence>> TranscriptSentencesRepository::fetchSentencesWindow(
    qint64 transcriptId, qint64 startMs, qint64 endMs, std::optional<CancelToken> cancelToken) const
{
    GetOptions options;
    options.queryParameters["startMs"] = QString::number(startMs).toStdString();
    options.queryParameters["endMs"] = QString::number(endMs).toStdString();
    options.cancelToken = std::move(cancelToken);
    options.decodeOnWorker = true;
    const auto result = co_await client().get<std::optional<QList<Sentence>>>(
        path(u"-window/") + QString::number(transcriptId), sentencesOrNothing(),
        std::move(options));
    co_return dataOrThrowMessage(result, QStringLiteral("Failed to fetch sentences"))
        .value_or(QList<Sentence>());
}

QCoro::Task<std::optional<Sentence>>
TranscriptSentencesRepository::fetchSentenceById(qint64 sentenceId) const
{
    const auto result = co_await client().get<std::optional<Sentence>>(
        path(u"/sentence/") + QString::number(sentenceId), parse::recordOrNothing<Sentence>());
    co_return dataOrThrowMessage(result, QStringLiteral("Failed to fetch sentence"));
}

QCoro::Task<ExportScopeSentences> TranscriptSentencesRepository::fetchExportScope(
    qint64 transcriptId, const QList<qint64> &segmentIds, bool includeWords) const
{
    ExportScopeSentences scope;
    QSet<qint64> seen;
    qint64 offset = 0;
    while (true) {
        json::Object body;
        body["transcriptId"] = transcriptId;
        if (!segmentIds.isEmpty())
            body["segmentIds"] = repository_parse::integerArray(segmentIds);
        body["includeWords"] = includeWords;
        body["limit"] = pageSize;
        body["offset"] = offset;
        PostOptions options;
        options.data = repository_parse::jsonBody(std::move(body));
        const auto result = co_await client().post<std::optional<ExportScopePage>>(
            path(u"/export-scope"), &exportScopePageOrNothing, std::move(options));
        const std::optional<ExportScopePage> page =
            dataOrThrowMessage(result, QStringLiteral("Failed to fetch export scope"));
        if (!page)
            break;
        const bool grew = appendNew(scope.sentences, seen, page->sentences);
        scope.sentenceCount = page->sentenceCount;
        scope.durationMs = page->durationMs;
        if (page->sentences.size() < pageSize || !grew)
            break;
        offset += page->sentences.size();
        if (offset >= scope.sentenceCount)
            break;
    }
    co_return scope;
}

} // namespace velmo

namespace velmo {

namespace transcript_sentences_edit_detail {

// A word as Word::toJson writes it, without the keys whose value is null.
json::Object wordPayload(const Word &word)
{
    json::Object payload;
    for (const auto &entry : word.toJson()) {
        if (!entry.value().is_null())
            payload[entry.key()] = entry.value();
    }
    return payload;
}

QList<json::Object> splitSegments(const json::Value &data)
{
    const json::ObjectReader in(data, "data");
    if (const json::Value *failed = in.find("failed");
        failed && failed->is_bool() && failed->get_bool())
        throw PlainException(QStringLiteral("AI sentence split failed"));
    return in.required<QList<json::Object>>("segments");
}

QList<TranscriptSpeaker> speakersOf(const json::Value &data)
{
    const json::ObjectReader in(data, "data");
    const json::Value *speakers = in.find("speakers");
    return speakers ? parse::tolerantList<TranscriptSpeaker>(*speakers)
                    : QList<TranscriptSpeaker>();
}

qint64 movedSentencesOf(const json::Value &data)
{
    const json::ObjectReader in(data, "data");
    const json::Value *moved = in.find("movedSentences");
    if (moved == nullptr || !moved->is_number())
        return 0;
    return json::FromJson<qint64>::read(*moved, "movedSentences");
}

} // namespace transcript_sentences_edit_detail

using namespace transcript_sentences_edit_detail;

QCoro::Task<QList<Sentence>> TranscriptSentencesRepository::batchUpdateSentences(
    qint64 subtitleId, QList<json::Object> sentences, QList<qint64> deletedSentenceIds) const
{
    json::Array sentenceArray;
    sentenceArray.reserve(size_t(sentences.size()));
    for (json::Object &sentence : sentences)
        sentenceArray.emplace_back(std::move(sentence));
    PostOptions options;
    options.data = repository_parse::jsonBody(
        json::Object{{"subtitleId", subtitleId},
                     {"sentences", std::move(sentenceArray)},
                     {"deletedSentenceIds", repository_parse::integerArray(deletedSentenceIds)}});
    const auto result = co_await client().post<QList<Sentence>>(
        path(u"/batch-update"), parse::list<Sentence>(), std::move(options));
    co_return dataOrThrowMessage(result, QStringLiteral("Batch update failed"));
}

QCoro::Task<QList<json::Object>>
TranscriptSentencesRepository::aiSplit(QString text, QList<Word> words,
                                       std::optional<QStringList> languageHints) const
{
    json::Array wordArray;
    wordArray.reserve(size_t(words.size()));
    for (const Word &word : words)
        wordArray.emplace_back(wordPayload(word));
    json::Object body;
    body["words"] = std::move(wordArray);
    body["text"] = json::fromQString(text);
    body["preserveWordBoundaries"] = true;
    if (languageHints)
        body["languageHints"] = repository_parse::textList(*languageHints);
    PostOptions options;
    options.data = repository_parse::jsonBody(std::move(body));
    const auto result = co_await client().post<QList<json::Object>>(
        path(u"/ai-split"), &splitSegments, std::move(options));
    co_return dataOrThrowMessage(result, QStringLiteral("AI split failed"));
}

QCoro::Task<QList<TranscriptSpeaker>>
TranscriptSentencesRepository::fetchSpeakers(qint64 transcriptId) const
{
    const auto result = co_await client().get<QList<TranscriptSpeaker>>(
        path(u"/") + QString::number(transcriptId) + QStringLiteral("/speakers"), &speakersOf);
    co_return dataOrThrowMessage(result, QStringLiteral("Failed to fetch speakers"));
}

QCoro::Task<void> TranscriptSentencesRepository::updateSentenceSpeakerId(qint64 sentenceId,
                                                                         qint64 speakerId) const
{
    PatchOptions options;
    options.queryParameters["response"] = "lite";
    options.data = repository_parse::jsonBody(json::Object{{"speakerId", speakerId}});
    const auto result =
        co_await client().patch<bool>(path(u"/speaker-id/") + QString::number(sentenceId),
                                      parse::constantTrue(), std::move(options));
    if (const ApiFailure *failure = result.failureValue())
        throwMessage(*failure, QStringLiteral("Failed to update sentence speaker"));
}

QCoro::Task<qint64>
TranscriptSentencesRepository::deleteSpeaker(qint64 transcriptId, qint64 speakerId,
                                             std::optional<qint64> reassignTo) const
{
    DeleteOptions options;
    if (reassignTo)
        options.queryParameters["reassignTo"] = json::fromQString(QString::number(*reassignTo));
    const auto result = co_await client().deleteResource<qint64>(
        path(u"/") + QString::number(transcriptId) + QStringLiteral("/speakers/") +
            QString::number(speakerId),
        &movedSentencesOf, std::move(options));
    co_return dataOrThrowMessage(result, QStringLiteral("Failed to delete speaker"));
}

} // namespace velmo
