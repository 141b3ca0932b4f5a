#include "shared/repository/vocabulary_feedback_repository.h"

#include "core/json/json_writer.h"
#include "shared/repository/repository_parse.h"

namespace velmo {

json::Object VocabularyFeedbackRepository::reportBody(const VocabularyFeedbackReport &report)
{
    json::Array types;
    for (const VocabularyFeedbackType type : report.types)
        types.emplace_back(json::toValue(vocabularyFeedbackWireText(type)));
    json::ObjectWriter body;
    body.set("requestId", report.requestId)
        .set("word", report.word)
        .set("types", types)
        .set("snapshot", report.snapshot)
        .setIfPresent("language", report.language)
        .setIfPresent("note", report.note)
        .setIfPresent("transcriptId", report.transcriptId)
        .setIfPresent("sentenceId", report.sentenceId)
        .setIfPresent("wordIndex", report.wordIndex)
        .setIfPresent("blockKey", report.blockKey)
        .setIfPresent("sentence", report.sentence);
    return body.take();
}

QCoro::Task<void> VocabularyFeedbackRepository::submit(VocabularyFeedbackReport report) const
{
    PostOptions options;
    options.data = repository_parse::jsonBody(reportBody(report));
    const ApiResult<json::Value> result = co_await client().post<json::Value>(
        QStringLiteral("/vocabulary-feedback"), repository_parse::ignored(), std::move(options));
    dataOrThrowMessage(result);
}

} // namespace velmo
