#include "shared/repository/user_words_repository.h"

#include "core/json/json_writer.h"
#include "shared/repository/repository_parse.h"

#include <array>
#include <string_view>

namespace velmo {

// Outside an anonymous namespace: coroutine frames may not hold types of one.
namespace user_words_repository_detail {

// The vocabulary values a catalog element carries at its top level, in the order they are tested.
constexpr std::array<std::string_view, 6> kCatalogVocabularyKeys{
    "level", "pos", "phonetic", "americanPhonetic", "britishPhonetic", "frq"};

// An answer whose data must be an object, unread.
bool requireObject(const json::Value &data)
{
    if (!data.is_object())
        json::throwTypeError("data", "object", data);
    return true;
}

QSet<qint64> deletedIds(const json::Value &data)
{
    const QList<qint64> ids =
        json::ObjectReader(data, "data").required<QList<qint64>>("deletedIds");
    return QSet<qint64>(ids.cbegin(), ids.cend());
}

json::Object wordIdBody(qint64 wordId)
{
    return json::Object{{"wordId", wordId}};
}

} // namespace user_words_repository_detail

namespace words_detail = user_words_repository_detail;

UserWord userWordFromCatalogJson(const json::Value &element)
{
    if (!element.is_object())
        json::throwTypeError("UserWord", "object", element);
    const json::Object &object = element.get_object();
    const json::Value *tags = object.if_contains("tags");
    if (tags && !tags->is_null() && !tags->is_array())
        json::throwTypeError("tags", "list", *tags);

    bool hasVocabulary = false;
    for (const std::string_view key : words_detail::kCatalogVocabularyKeys) {
        const json::Value *value = object.if_contains(key);
        if (value && !value->is_null()) {
            hasVocabulary = true;
            break;
        }
    }
    if (!hasVocabulary)
        hasVocabulary = tags && tags->is_array() && !tags->get_array().empty();

    json::Object copy = object;
    if (hasVocabulary) {
        json::Object vocabulary;
        for (const std::string_view key : words_detail::kCatalogVocabularyKeys) {
            const json::Value *value = object.if_contains(key);
            vocabulary[key] = value ? *value : json::Value(nullptr);
        }
        vocabulary["tags"] = tags ? *tags : json::Value(nullptr);
        copy["vocabulary"] = std::move(vocabulary);
    } else {
        copy["vocabulary"] = nullptr;
    }
    return UserWord::fromJson(json::Value(std::move(copy)));
}

QList<UserWord> parseUserWordCatalogList(const json::Value &data)
{
    if (!data.is_array())
        json::throwTypeError("data", "list", data);
    QList<UserWord> words;
    words.reserve(static_cast<qsizetype>(data.get_array().size()));
    for (const json::Value &element : data.get_array())
        words.append(userWordFromCatalogJson(element));
    return words;
}

QCoro::Task<QList<UserWord>> UserWordsRepository::fetchAllWords() const
{
    const ApiResult<QList<UserWord>> result =
        co_await client().get<QList<UserWord>>(path(u"/all"), parse::list<UserWord>());
    co_return dataOrThrowMessage(result, QStringLiteral("Failed to fetch all words"));
}

QCoro::Task<QList<UserWord>> UserWordsRepository::fetchCatalog() const
{
    const ApiResult<QList<UserWord>> result =
        co_await client().getDecodedInIsolate<QList<UserWord>>(path(u"/catalog"),
                                                               &parseUserWordCatalogList);
    co_return dataOrThrowMessage(result, QStringLiteral("Failed to fetch catalog"));
}

QCoro::Task<UserWord> UserWordsRepository::fetchWordDetail(qint64 wordId) const
{
    const ApiResult<UserWord> result = co_await client().get<UserWord>(
        path(u"/") + QString::number(wordId), parse::record<UserWord>());
    co_return dataOrThrowMessage(result, QStringLiteral("Failed to fetch word detail"));
}

QCoro::Task<UserWord> UserWordsRepository::getUserWordByWord(QString word,
                                                             std::optional<QString> language) const
{
    GetOptions options;
    if (language)
        options.queryParameters["language"] = json::toValue(*language);
    const ApiResult<UserWord> result = co_await client().get<UserWord>(
        path(u"/word/") + encodePathSegment(word), parse::record<UserWord>(), std::move(options));
    co_return dataOrThrowMessage(result, QStringLiteral("Failed to get user word"));
}

QCoro::Task<UserWord> UserWordsRepository::addWord(QString word, qint64 transcriptId, QString type,
                                                   AddWordSource source) const
{
    json::ObjectWriter body;
    body.set("word", word).set("transcriptId", transcriptId).set("type", type);
    body.setIfPresent("phonetic", source.phonetic);
    if (source.sourceLanguage && !source.sourceLanguage->isEmpty())
        body.set("sourceLanguage", *source.sourceLanguage);
    if (source.sentenceId) {
        body.set("sentenceId", *source.sentenceId);
    } else if (source.bookContext) {
        const BookWordContext &context = *source.bookContext;
        json::ObjectWriter book;
        book.set("bookKey", context.bookKey)
            .set("chapterHref", context.chapterHref)
            .set("blockKey", context.blockKey)
            .set("blockIndex", context.blockIndex)
            .set("blockText", context.blockText);
        body.set("bookContext", book.take());
    }
    PostOptions options;
    options.data = repository_parse::jsonBody(body.take());
    const ApiResult<UserWord> result = co_await client().post<UserWord>(
        path(u"/add"), parse::record<UserWord>(), std::move(options));
    co_return dataOrThrowMessage(result, QStringLiteral("Failed to add word"));
}

QCoro::Task<UserWord> UserWordsRepository::addStandaloneWord(std::optional<QString> sourceLanguage,
                                                             QString type, QString word) const
{
    json::ObjectWriter body;
    body.set("word", word).set("type", type);
    if (sourceLanguage && !sourceLanguage->isEmpty())
        body.set("sourceLanguage", *sourceLanguage);
    PostOptions options;
    options.data = repository_parse::jsonBody(body.take());
    const ApiResult<UserWord> result = co_await client().post<UserWord>(
        path(u"/add-standalone"), parse::record<UserWord>(), std::move(options));
    co_return dataOrThrowMessage(result, QStringLiteral("Failed to add word"));
}

QCoro::Task<UserWord> UserWordsRepository::markAsMastered(qint64 wordId) const
{
    PatchOptions options;
    options.data = repository_parse::jsonBody(words_detail::wordIdBody(wordId));
    const ApiResult<UserWord> result = co_await client().patch<UserWord>(
        path(u"/master"), parse::record<UserWord>(), std::move(options));
    co_return dataOrThrowMessage(result, QStringLiteral("Failed to mark word as mastered"));
}

QCoro::Task<UserWord> UserWordsRepository::markAsUnmastered(qint64 wordId) const
{
    PatchOptions options;
    options.data = repository_parse::jsonBody(words_detail::wordIdBody(wordId));
    const ApiResult<UserWord> result = co_await client().patch<UserWord>(
        path(u"/unmaster"), parse::record<UserWord>(), std::move(options));
    co_return dataOrThrowMessage(result, QStringLiteral("Failed to mark word as unmastered"));
}

QCoro::Task<void> UserWordsRepository::dismissAnchor(qint64 anchorId) const
{
    const ApiResult<bool> result = co_await client().patch<bool>(
        path(u"/anchors/") + QString::number(anchorId) + QStringLiteral("/dismiss"),
        &words_detail::requireObject);
    dataOrThrowMessage(result, QStringLiteral("Failed to dismiss anchor"));
}

QCoro::Task<void> UserWordsRepository::deleteWord(qint64 wordId) const
{
    const ApiResult<bool> result = co_await client().deleteResource<bool>(
        path(u"/") + QString::number(wordId), &words_detail::requireObject);
    dataOrThrowMessage(result, QStringLiteral("Failed to delete word"));
}

QCoro::Task<QSet<qint64>> UserWordsRepository::deleteWords(QList<qint64> wordIds) const
{
    PostOptions options;
    options.data = repository_parse::jsonBody(
        json::Object{{"wordIds", repository_parse::distinctIntegerArray(wordIds)}});
    const ApiResult<QSet<qint64>> result = co_await client().post<QSet<qint64>>(
        QStringLiteral("/word-tags/delete-words"), &words_detail::deletedIds, std::move(options));
    co_return dataOrThrowMessage(result);
}

QCoro::Task<UserWord> UserWordsRepository::enrichWord(qint64 wordId) const
{
    PostOptions options;
    options.receiveTimeout = kEnrichReceiveTimeout;
    const ApiResult<UserWord> result = co_await client().post<UserWord>(
        path(u"/") + QString::number(wordId) + QStringLiteral("/enrich"), parse::record<UserWord>(),
        std::move(options));
    co_return dataOrThrowMessage(result);
}

} // namespace velmo
