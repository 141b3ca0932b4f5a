#include "shared/repository/expression_repository.h"

#include "core/utils/record_hash.h"
#include "shared/repository/repository_parse.h"

namespace velmo {

ExpressionHighlightMap expressionHighlightsFromData(const json::Value &data)
{
    const json::ObjectReader in(data, "expressions");
    const std::optional<json::Object> expressions = in.optional<json::Object>("expressions");
    ExpressionHighlightMap bySentence;
    if (!expressions)
        return bySentence;
    bySentence.reserve(static_cast<qsizetype>(expressions->size()));
    for (const auto &member : *expressions) {
        bool isNumber = false;
        const qint64 sentenceId =
            QString::fromUtf8(member.key().data(), qsizetype(member.key().size()))
                .toLongLong(&isNumber, 10);
        if (!isNumber)
            continue;
        bySentence.insert(sentenceId, json::FromJson<QList<ExpressionHighlight>>::read(
                                          member.value(), "expressions"));
    }
    return bySentence;
}

namespace expression_repository_detail {

std::optional<ExpressionHighlightMap> highlightsOrNothing(const json::Value &data)
{
    return expressionHighlightsFromData(data);
}

} // namespace expression_repository_detail

QueryParameters ExpressionRepository::catalogVersionQuery()
{
    return QueryParameters{{"expressionCatalogVersion", "1"}};
}

QCoro::Task<ExpressionHighlightMap> ExpressionRepository::loadAll(qint64 transcriptId) const
{
    GetOptions options;
    options.queryParameters = catalogVersionQuery();
    const auto result = co_await client().get<std::optional<ExpressionHighlightMap>>(
        QStringLiteral("/transcript/") + QString::number(transcriptId) +
            QStringLiteral("/expressions"),
        &expression_repository_detail::highlightsOrNothing, std::move(options));
    if (result.isFailure() || !result.data())
        co_return ExpressionHighlightMap();
    co_return *result.data();
}

VELMO_RECORD_HASH(ExpressionWindowAnalysis)

namespace expression_window_detail {

ExpressionWindowAnalysis windowAnalysis(const json::Value &data)
{
    ExpressionWindowAnalysis analysis;
    analysis.expressions = expressionHighlightsFromData(data);
    const json::ObjectReader in(data, "data");
    const json::Value *pending = in.find("pending");
    if (pending == nullptr)
        return analysis;
    if (!pending->is_array())
        json::throwTypeError("pending", "list", *pending);
    for (const json::Value &id : pending->get_array()) {
        if (id.is_int64())
            analysis.pending.append(id.get_int64());
    }
    return analysis;
}

} // namespace expression_window_detail

QCoro::Task<ExpressionWindowAnalysis> ExpressionRepository::analyzeWindow(QList<qint64> sentenceIds,
                                                                          qint64 transcriptId) const
{
    PostOptions options;
    options.data = repository_parse::jsonBody(
        json::Object{{"sentenceIds", repository_parse::integerArray(sentenceIds)},
                     {"expressionCatalogVersion", 1}});
    const auto result = co_await client().post<ExpressionWindowAnalysis>(
        QStringLiteral("/transcript/") + QString::number(transcriptId) +
            QStringLiteral("/expressions/analyze"),
        &expression_window_detail::windowAnalysis, std::move(options));
    if (result.isFailure())
        co_return ExpressionWindowAnalysis{ExpressionHighlightMap(), sentenceIds};
    co_return result.data();
}

} // namespace velmo
