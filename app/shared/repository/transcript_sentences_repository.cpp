#include "shared/repository/transcript_sentences_repository.h"

#include "shared/repository/repository_parse.h"

#include <QSet>

namespace velmo {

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
