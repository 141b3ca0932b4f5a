#include "shared/repository/expression_repository.h"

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

} // namespace velmo
