#include "shared/repository/translate_repository.h"

#include "shared/repository/repository_parse.h"

#include "core/utils/record_hash.h"

namespace velmo {

VELMO_RECORD_HASH(TranslationProgress)
VELMO_RECORD_HASH(TranslationStart)
VELMO_RECORD_HASH(ExportTranslations)
VELMO_RECORD_HASH(ExportTranslationStatus)

namespace translate_detail {

bool hasText(const std::optional<QString> &text)
{
    return text && !text->isEmpty();
}

void putLanguage(json::Object &target, const std::optional<QString> &targetLanguage)
{
    if (hasText(targetLanguage))
        target["targetLanguage"] = json::fromQString(*targetLanguage);
}

json::Object sentenceIdsBody(const QList<qint64> &sentenceIds,
                             const std::optional<QString> &targetLanguage)
{
    json::Object body{{"sentenceIds", repository_parse::integerArray(sentenceIds)}};
    putLanguage(body, targetLanguage);
    return body;
}

json::Object exportBody(qint64 transcriptId, const QList<qint64> &segmentIds,
                        const std::optional<QString> &targetLanguage)
{
    json::Object body{{"transcriptId", transcriptId}};
    if (!segmentIds.isEmpty())
        body["segmentIds"] = repository_parse::integerArray(segmentIds);
    putLanguage(body, targetLanguage);
    return body;
}

PostOptions translatePostBody(json::Object body)
{
    PostOptions options;
    options.data = repository_parse::jsonBody(std::move(body));
    return options;
}

TranslationStart readStart(const json::Value &data)
{
    const json::ObjectReader in(data, "data");
    TranslationStart start;
    start.progress = TranslationProgress::fromJson(
        in.valueOr<json::Value>("progress", json::Value(json::Object())));
    start.translateId = in.valueOr<qint64>("translateId", 0);
    return start;
}

ExportTranslationStatus readExportStatus(const json::Value &data)
{
    const json::ObjectReader in(data, "data");
    const json::Value translation = in.required<json::Value>("translation");
    const json::ObjectReader status(translation, "translation");
    return {status.valueOr<qint64>("totalSentenceCount", 0),
            status.valueOr<qint64>("translatedCount", 0),
            status.valueOr<qint64>("remainingSentenceCount", 0),
            status.valueOr<bool>("usesLegacyModel", false)};
}

ExportTranslations readExportTranslations(const json::Value &data)
{
    const json::ObjectReader in(data, "data");
    ExportTranslations result;
    result.translations = in.required<QList<TranslateSentence>>("translations");
    const json::Value *missing = in.find("missingTranslationSentenceIds");
    if (missing != nullptr && missing->is_array()) {
        for (const json::Value &element : missing->get_array()) {
            if (element.is_number())
                result.missingSentenceIds.append(json::FromJson<qint64>::read(element, "id"));
        }
    }
    return result;
}

std::optional<QString> optionalText(const json::ObjectReader &in, std::string_view key)
{
    return in.optional<QString>(key);
}

std::optional<TranslationStart> startOrNothing(const json::Value &data)
{
    return readStart(data);
}

std::optional<ExportTranslationStatus> exportStatusOrNothing(const json::Value &data)
{
    return readExportStatus(data);
}

std::optional<ExportTranslations> exportTranslationsOrNothing(const json::Value &data)
{
    return readExportTranslations(data);
}

QString messageText(const json::Value *message)
{
    if (message == nullptr || message->is_null())
        return QStringLiteral("Word detail stream error");
    if (message->is_string())
        return json::toQString(message->get_string());
    return QString::fromUtf8(json::toText(*message));
}

} // namespace translate_detail

using namespace translate_detail;

TranslationProgress TranslationProgress::fromJson(const json::Value &value)
{
    const json::ObjectReader in(value, "TranslationProgress");
    TranslationProgress progress;
    progress.completed = in.valueOr<qint64>("completed", 0);
    progress.failed = in.valueOr<qint64>("failed", 0);
    progress.percentage = in.valueOr<double>("percentage", 0.0);
    progress.status = in.valueOr<QString>("status", QStringLiteral("PENDING"));
    progress.succeeded = in.valueOr<qint64>("succeeded", 0);
    progress.total = in.valueOr<qint64>("total", 0);
    return progress;
}

json::Object wordDetailRequestBody(const WordDetailQuery &query)
{
    json::Object body{{"word", json::fromQString(query.word)},
                      {"transcriptId", json::fromQString(query.transcriptId)},
                      {"wordType", json::fromQString(query.wordType)},
                      {"contextualLanguage", true}};
    if (hasText(query.sentence))
        body["sentence"] = json::fromQString(*query.sentence);
    if (query.wordIndex && *query.wordIndex >= 0)
        body["wordIndex"] = *query.wordIndex;
    const bool blockKeyGiven = hasText(query.blockKey);
    if (query.sentenceId && !blockKeyGiven)
        body["sentenceId"] = *query.sentenceId;
    else if (blockKeyGiven && !query.sentenceId)
        body["blockKey"] = json::fromQString(*query.blockKey);
    return body;
}

WordTranslate partialWordDetail(const json::Object &object, const QString &requestedWord)
{
    const json::Value value(object);
    const json::ObjectReader in(value, "partial");
    WordTranslate detail;
    const json::Value *text = in.find("text");
    detail.word = text != nullptr && text->is_string() && !text->get_string().empty()
                      ? json::toQString(text->get_string())
                      : requestedWord;
    const json::Value *phonetic = in.find("phonetic");
    detail.phonetic = phonetic != nullptr && phonetic->is_string()
                          ? json::toQString(phonetic->get_string())
                          : QString();
    detail.partOfSpeech = in.valueOr<QString>("partOfSpeech", QString());
    detail.meaning = in.valueOr<QString>("coreMeaning", QString());
    detail.chineseMeaning = optionalText(in, "coreMeaning");
    detail.contextExplanation = in.valueOr<QString>("meaningInContext", QString());
    detail.englishDefinition = optionalText(in, "englishDefinition");
    detail.isEnglish = in.optional<bool>("isEnglish");
    detail.sourceLanguage = optionalText(in, "sourceLanguage");
    detail.text = optionalText(in, "text");
    detail.inputType = optionalText(in, "inputType");
    detail.lemma = optionalText(in, "lemma");
    detail.coreMeaning = optionalText(in, "coreMeaning");
    detail.meaningInContext = optionalText(in, "meaningInContext");
    detail.structureExplanation = optionalText(in, "structureExplanation");
    detail.learnerTip = optionalText(in, "learnerTip");
    detail.americanPhonetic = optionalText(in, "americanPhonetic");
    detail.britishPhonetic = optionalText(in, "britishPhonetic");
    const json::Value *usages = in.find("commonUsages");
    if (usages != nullptr && usages->is_array()) {
        for (const json::Value &element : usages->get_array()) {
            if (!element.is_object())
                continue;
            const json::Value *expression = element.get_object().if_contains("expression");
            const json::Value *meaning = element.get_object().if_contains("meaning");
            if (expression == nullptr || !expression->is_string() || meaning == nullptr ||
                !meaning->is_string())
                continue;
            CommonUsage usage;
            usage.expression = json::toQString(expression->get_string());
            usage.meaning = json::toQString(meaning->get_string());
            detail.commonUsages.append(usage);
        }
    }
    return detail;
}

QCoro::Task<std::optional<WordDetailStreamEvent>> WordDetailStream::next()
{
    while (true) {
        std::optional<SseMessage> message;
        try {
            message = co_await m_messages.next();
        } catch (const ApiException &error) {
            throw PlainException(error.message());
        }
        if (!message)
            co_return std::nullopt;
        const auto *unknown = message->get<SseMessage::SseUnknown>();
        if (unknown == nullptr)
            continue;
        const json::Value *type = unknown->data.find("type");
        if (type == nullptr || !type->is_string())
            continue;
        const std::string_view kind(type->get_string());
        if (kind == "partial") {
            const json::Value *object = unknown->data.find("object");
            if (object != nullptr && object->is_object())
                co_return WordDetailStreamEvent(WordDetailStreamPartial{
                    partialWordDetail(object->get_object(), m_requestedWord)});
        } else if (kind == "complete") {
            const json::Value *payload = unknown->data.find("payload");
            if (payload != nullptr && payload->is_object())
                co_return WordDetailStreamEvent(
                    WordDetailStreamDone{WordTranslate::fromJson(*payload)});
        } else if (kind == "error") {
            throw PlainException(messageText(unknown->data.find("message")));
        }
    }
}

QCoro::Task<TranslationStart>
TranslateRepository::startTranscriptTranslation(qint64 transcriptId,
                                                const std::optional<QString> &targetLanguage) const
{
    json::Object body;
    body["transcriptId"] = transcriptId;
    putLanguage(body, targetLanguage);
    const auto result = co_await client().post<std::optional<TranslationStart>>(
        path(u"/transcript/start"), &startOrNothing, translatePostBody(std::move(body)));
    co_return dataOrThrowMessage(result, QStringLiteral("Failed to start translate task"))
        .value_or(TranslationStart());
}

QCoro::Task<TranslationProgress> TranslateRepository::getTranscriptTranslationProgress(
    qint64 transcriptId, const std::optional<QString> &targetLanguage) const
{
    GetOptions options;
    putLanguage(options.queryParameters, targetLanguage);
    const auto result = co_await client().get<std::optional<TranslationProgress>>(
        path(u"/transcript/") + QString::number(transcriptId) + QStringLiteral("/progress"),
        parse::recordOrNothing<TranslationProgress>(), std::move(options));
    co_return dataOrThrowMessage(result, QStringLiteral("Failed to get translate progress"))
        .value_or(TranslationProgress());
}

QCoro::Task<std::optional<Translate>> TranslateRepository::getTranscriptTranslationResult(
    qint64 transcriptId, const std::optional<QString> &targetLanguage) const
{
    GetOptions options;
    putLanguage(options.queryParameters, targetLanguage);
    const auto result = co_await client().get<std::optional<Translate>>(
        path(u"/transcript/") + QString::number(transcriptId) + QStringLiteral("/result"),
        parse::recordOrNothing<Translate>(), std::move(options));
    co_return dataOrThrowMessage(result, QStringLiteral("Failed to get translate result"));
}

QCoro::Task<QList<TranslateSentence>>
TranslateRepository::getExistingTranslations(QList<qint64> sentenceIds,
                                             const std::optional<QString> &targetLanguage) const
{
    const auto result = co_await client().post<std::optional<QList<TranslateSentence>>>(
        path(u"/sentences/existing"), repository_parse::listOrNothing<TranslateSentence>(),
        translatePostBody(sentenceIdsBody(sentenceIds, targetLanguage)));
    if (result.isFailure())
        co_return QList<TranslateSentence>();
    co_return result.data().value_or(QList<TranslateSentence>());
}

QCoro::Task<QList<TranslateSentence>>
TranslateRepository::getOrTranslateSentences(QList<qint64> sentenceIds,
                                             const std::optional<QString> &targetLanguage) const
{
    const auto result = co_await client().post<std::optional<QList<TranslateSentence>>>(
        path(u"/sentences/translate"), repository_parse::listOrNothing<TranslateSentence>(),
        translatePostBody(sentenceIdsBody(sentenceIds, targetLanguage)));
    co_return dataOrThrowMessage(result, QStringLiteral("Failed to get translate sentences"))
        .value_or(QList<TranslateSentence>());
}

QCoro::Task<std::optional<TranslateSentence>>
TranslateRepository::getOrTranslateSentence(qint64 sentenceId,
                                            const std::optional<QString> &targetLanguage) const
{
    QList<qint64> ids;
    ids.append(sentenceId);
    const QList<TranslateSentence> sentences =
        co_await getOrTranslateSentences(std::move(ids), targetLanguage);
    if (sentences.isEmpty())
        co_return std::nullopt;
    co_return sentences.first();
}

QCoro::Task<std::optional<WordTranslate>>
TranslateRepository::getWordDetail(WordDetailQuery query) const
{
    query.blockKey.reset();
    query.wordIndex.reset();
    const auto result = co_await client().post<std::optional<WordTranslate>>(
        path(u"/word-detail"), parse::recordOrNothing<WordTranslate>(),
        translatePostBody(wordDetailRequestBody(query)));
    co_return dataOrThrowMessage(result, QStringLiteral("Failed to get word detail"));
}

WordDetailStream
TranslateRepository::getWordDetailStream(const WordDetailQuery &query,
                                         std::optional<CancelToken> cancelToken) const
{
    return WordDetailStream(client().sse(path(u"/word-detail/stream"), std::move(cancelToken),
                                         wordDetailRequestBody(query)),
                            query.word);
}

QCoro::Task<std::optional<WordTranslate>> TranslateRepository::getStandaloneWordDetail(
    QString word, QString sentence, QString wordType, std::optional<QString> sourceLanguage,
    std::optional<qint64> translationContextTranscriptId) const
{
    json::Object body;
    body["word"] = json::fromQString(word);
    body["sentence"] = json::fromQString(sentence);
    body["wordType"] = json::fromQString(wordType);
    body["contextualLanguage"] = true;
    if (hasText(sourceLanguage))
        body["sourceLanguage"] = json::fromQString(*sourceLanguage);
    if (translationContextTranscriptId)
        body["translationContextTranscriptId"] = *translationContextTranscriptId;
    const auto result = co_await client().post<std::optional<WordTranslate>>(
        path(u"/word-detail/standalone"), parse::recordOrNothing<WordTranslate>(),
        translatePostBody(std::move(body)));
    co_return dataOrThrowMessage(result, QStringLiteral("Failed to get word detail"));
}

QCoro::Task<std::optional<WordMorphology>>
TranslateRepository::getWordMorphology(QString word,
                                       std::optional<qint64> translationContextTranscriptId) const
{
    json::Object body;
    body["word"] = json::fromQString(word);
    if (translationContextTranscriptId)
        body["translationContextTranscriptId"] = *translationContextTranscriptId;
    const auto result = co_await client().post<std::optional<WordMorphology>>(
        path(u"/word-morphology"), parse::recordOrNothing<WordMorphology>(),
        translatePostBody(std::move(body)));
    if (result.isFailure())
        co_return std::nullopt;
    co_return result.data();
}

QCoro::Task<ExportTranslationStatus> TranslateRepository::getExportScopeTranslationStatus(
    qint64 transcriptId, QList<qint64> segmentIds,
    const std::optional<QString> &targetLanguage) const
{
    const auto result = co_await client().post<std::optional<ExportTranslationStatus>>(
        path(u"/transcript/export-status"), &exportStatusOrNothing,
        translatePostBody(exportBody(transcriptId, segmentIds, targetLanguage)));
    co_return dataOrThrowMessage(result, QStringLiteral("Failed to get export translation status"))
        .value_or(ExportTranslationStatus());
}

QCoro::Task<ExportTranslations>
TranslateRepository::getExportScopeTranslations(qint64 transcriptId, QList<qint64> segmentIds,
                                                const std::optional<QString> &targetLanguage) const
{
    PostOptions options = translatePostBody(exportBody(transcriptId, segmentIds, targetLanguage));
    options.receiveTimeout = exportReceiveTimeout;
    const auto result = co_await client().post<std::optional<ExportTranslations>>(
        path(u"/transcript/export-translate"), &exportTranslationsOrNothing, std::move(options));
    co_return dataOrThrowMessage(result, QStringLiteral("Failed to translate export scope"))
        .value_or(ExportTranslations());
}

} // namespace velmo

namespace velmo {

namespace translate_blocks_detail {

// The `items` of the answer: key to translation, a later item of one key winning.
QHash<QString, QString> blockTranslations(const json::Value &data)
{
    const json::ObjectReader in(data, "data");
    QHash<QString, QString> translations;
    const json::Value *items = in.find("items");
    if (items == nullptr)
        return translations;
    if (!items->is_array())
        json::throwTypeError("items", "list", *items);
    for (const json::Value &item : items->get_array()) {
        const json::ObjectReader entry(item, "item");
        const json::Value *status = entry.find("status");
        if (status != nullptr && status->is_string() && status->get_string() == "failed")
            continue;
        const std::optional<QString> key = entry.optional<QString>("key");
        if (!key || key->isEmpty())
            continue;
        translations.insert(*key, entry.valueOr<QString>("translated", QString()));
    }
    return translations;
}

} // namespace translate_blocks_detail

QCoro::Task<QHash<QString, QString>> TranslateRepository::translateBlocks(QList<TextBlock> blocks,
                                                                          qint64 transcriptId) const
{
    if (blocks.isEmpty())
        co_return QHash<QString, QString>();
    json::Array blockArray;
    blockArray.reserve(size_t(blocks.size()));
    for (const TextBlock &block : blocks)
        blockArray.emplace_back(json::Object{{"key", json::fromQString(block.key)},
                                             {"text", json::fromQString(block.text)}});
    PostOptions options;
    options.data = repository_parse::jsonBody(
        json::Object{{"transcriptId", transcriptId}, {"blocks", std::move(blockArray)}});
    options.receiveTimeout = blockReceiveTimeout;
    const auto result = co_await client().post<QHash<QString, QString>>(
        path(u"/blocks"), &translate_blocks_detail::blockTranslations, std::move(options));
    co_return dataOrThrowMessage(result, QStringLiteral("Failed to translate blocks"));
}

QCoro::Task<TranslateSentence>
TranslateRepository::updateTranslateSentence(qint64 translationId, QString translated) const
{
    PatchOptions options;
    options.data =
        repository_parse::jsonBody(json::Object{{"translated", json::fromQString(translated)}});
    const auto result = co_await client().patch<TranslateSentence>(
        path(u"/sentence/") + QString::number(translationId), parse::record<TranslateSentence>(),
        std::move(options));
    co_return dataOrThrowMessage(result, QStringLiteral("Failed to update translate sentence"));
}

} // namespace velmo
