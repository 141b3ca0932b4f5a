#include "shared/repository/word_tags_repository.h"

#include "core/utils/record_hash.h"

#include "core/json/json_writer.h"
#include "shared/repository/repository_parse.h"

#include <QHash>

namespace velmo {

VELMO_RECORD_HASH(WordTagLink)
VELMO_RECORD_HASH(WordTagSuggestion)
VELMO_RECORD_HASH(WordTagSuggestions)

// Outside an anonymous namespace: coroutine frames may not hold types of one.
namespace word_tags_repository_detail {

// The list under `key`. A missing or null one gives nothing when `optional`, else throws.
const json::Array *listMember(const json::ObjectReader &in, std::string_view key,
                              bool optional = false)
{
    const json::Value *value = in.find(key);
    if (!value) {
        if (!optional)
            (void)in.required<json::Value>(key); // throws: the key is missing
        return nullptr;
    }
    if (!value->is_array())
        json::throwTypeError(key, "list", *value);
    return &value->get_array();
}

// The `member` ids of a list of link objects, grouped by `tagId` in the list's order.
QHash<qint64, QList<qint64>> groupedLinks(const json::ObjectReader &in, std::string_view list,
                                          std::string_view member, bool optional)
{
    QHash<qint64, QList<qint64>> grouped;
    const json::Array *links = listMember(in, list, optional);
    if (!links)
        return grouped;
    for (const json::Value &link : *links) {
        const json::ObjectReader entry(link, list);
        grouped[entry.required<qint64>("tagId")].append(entry.required<qint64>(member));
    }
    return grouped;
}

WordTagLink linkFromJson(const json::Value &value)
{
    const json::ObjectReader in(value, "WordTagLink");
    return WordTagLink{in.required<qint64>("tagId"), in.required<qint64>("wordId")};
}

WordTagSuggestions suggestionsFromData(const json::Value &data)
{
    const json::ObjectReader in(data, "WordTagSuggestions");
    WordTagSuggestions answer;
    answer.status = in.required<QString>("status");
    for (const json::Value &element : *listMember(in, "suggestions")) {
        const json::ObjectReader entry(element, "WordTagSuggestion");
        WordTagSuggestion suggestion;
        suggestion.link = linkFromJson(element);
        suggestion.word = entry.required<QString>("word");
        suggestion.tagName = entry.required<QString>("tagName");
        suggestion.reason = entry.required<QString>("reason");
        answer.suggestions.append(std::move(suggestion));
    }
    return answer;
}

QList<WordTagLink> appliedLinksFromData(const json::Value &data)
{
    const json::ObjectReader in(data, "data");
    QList<WordTagLink> links;
    for (const json::Value &element : *listMember(in, "links"))
        links.append(linkFromJson(element));
    return links;
}

RequestBody nameBody(const QString &name)
{
    return repository_parse::jsonBody(json::Object{{"name", json::toValue(name)}});
}

} // namespace word_tags_repository_detail

namespace tags_detail = word_tags_repository_detail;

QList<PersonalWordTag> WordTagsRepository::tagsFromData(const json::Value &data)
{
    const json::ObjectReader in(data, "data");
    const json::Array &tags = *tags_detail::listMember(in, "tags");
    const QHash<qint64, QList<qint64>> wordIds =
        tags_detail::groupedLinks(in, "links", "wordId", false);
    const QHash<qint64, QList<qint64>> snipIds =
        tags_detail::groupedLinks(in, "sentenceLinks", "snipId", true);

    QList<PersonalWordTag> result;
    result.reserve(static_cast<qsizetype>(tags.size()));
    for (const json::Value &tag : tags) {
        const qint64 id = json::ObjectReader(tag, "PersonalWordTag").required<qint64>("id");
        json::Object copy = tag.get_object();
        copy["wordIds"] = repository_parse::integerArray(wordIds.value(id));
        copy["snipIds"] = repository_parse::integerArray(snipIds.value(id));
        result.append(PersonalWordTag::fromJson(json::Value(std::move(copy))));
    }
    return result;
}

QCoro::Task<QList<PersonalWordTag>> WordTagsRepository::fetch() const
{
    const ApiResult<QList<PersonalWordTag>> result = co_await client().get<QList<PersonalWordTag>>(
        path(u"/word-tags"), &WordTagsRepository::tagsFromData);
    co_return dataOrThrowMessage(result);
}

QCoro::Task<void> WordTagsRepository::create(QString name) const
{
    PostOptions options;
    options.data = tags_detail::nameBody(name);
    const ApiResult<json::Value> result = co_await client().post<json::Value>(
        path(u"/word-tags"), repository_parse::ignored(), std::move(options));
    dataOrThrowMessage(result);
}

QCoro::Task<void> WordTagsRepository::rename(qint64 tagId, QString name) const
{
    PatchOptions options;
    options.data = tags_detail::nameBody(name);
    const ApiResult<json::Value> result =
        co_await client().patch<json::Value>(path(u"/word-tags/") + QString::number(tagId),
                                             repository_parse::ignored(), std::move(options));
    dataOrThrowMessage(result);
}

QCoro::Task<void> WordTagsRepository::remove(qint64 tagId) const
{
    const ApiResult<json::Value> result = co_await client().deleteResource<json::Value>(
        path(u"/word-tags/") + QString::number(tagId), repository_parse::ignored());
    dataOrThrowMessage(result);
}

QCoro::Task<void> WordTagsRepository::updateWords(QList<qint64> wordIds, QList<qint64> tagIds,
                                                  bool remove, QList<qint64> snipIds) const
{
    json::ObjectWriter body;
    body.set("wordIds", repository_parse::distinctIntegerArray(wordIds));
    if (!snipIds.isEmpty())
        body.set("snipIds", repository_parse::distinctIntegerArray(snipIds));
    body.set("tagIds", repository_parse::distinctIntegerArray(tagIds))
        .set("action", remove ? QStringLiteral("remove") : QStringLiteral("add"));
    PostOptions options;
    options.data = repository_parse::jsonBody(body.take());
    const ApiResult<json::Value> result = co_await client().post<json::Value>(
        path(u"/word-tags/batch"), repository_parse::ignored(), std::move(options));
    dataOrThrowMessage(result);
}

QCoro::Task<WordTagSuggestions> WordTagsRepository::suggest(QString language) const
{
    PostOptions options;
    options.data = repository_parse::jsonBody(json::Object{{"language", json::toValue(language)}});
    const ApiResult<WordTagSuggestions> result = co_await client().post<WordTagSuggestions>(
        path(u"/word-tags/suggest"), &tags_detail::suggestionsFromData, std::move(options));
    co_return dataOrThrowMessage(result);
}

QCoro::Task<QList<WordTagLink>> WordTagsRepository::applySuggestions(QList<WordTagLink> links,
                                                                     bool remove) const
{
    json::Array sent;
    for (const WordTagLink &link : links)
        sent.emplace_back(json::Object{{"wordId", link.wordId}, {"tagId", link.tagId}});
    PostOptions options;
    options.data =
        repository_parse::jsonBody(json::Object{{"links", std::move(sent)}, {"remove", remove}});
    const ApiResult<QList<WordTagLink>> result = co_await client().post<QList<WordTagLink>>(
        path(u"/word-tags/suggestions/apply"), &tags_detail::appliedLinksFromData,
        std::move(options));
    co_return dataOrThrowMessage(result);
}

} // namespace velmo
