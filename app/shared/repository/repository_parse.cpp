#include "shared/repository/repository_parse.h"

#include <QSet>

namespace velmo::repository_parse {

ApiParse<bool> boolean()
{
    return [](const json::Value &data) { return json::FromJson<bool>::read(data, "data"); };
}

ApiParse<std::optional<QString>> textOrNothing()
{
    return [](const json::Value &data) {
        return std::optional<QString>(json::FromJson<QString>::read(data, "data"));
    };
}

ApiParse<json::Value> ignored()
{
    return [](const json::Value &data) { return data; };
}

RequestBody jsonBody(json::Object body)
{
    return RequestBody::fromJson(json::Value(std::move(body)));
}

json::Array integerArray(const QList<qint64> &values)
{
    json::Array array;
    array.reserve(static_cast<size_t>(values.size()));
    for (const qint64 value : values)
        array.emplace_back(value);
    return array;
}

json::Array distinctIntegerArray(const QList<qint64> &values)
{
    QList<qint64> distinct;
    QSet<qint64> seen;
    for (const qint64 value : values) {
        if (!seen.contains(value)) {
            seen.insert(value);
            distinct.append(value);
        }
    }
    return integerArray(distinct);
}

json::Array textList(const QStringList &texts)
{
    json::Array array;
    array.reserve(static_cast<size_t>(texts.size()));
    for (const QString &text : texts)
        array.emplace_back(json::fromQString(text));
    return array;
}

json::Value textOrNull(const std::optional<QString> &text)
{
    return text ? json::Value(json::fromQString(*text)) : json::Value(nullptr);
}

json::Value integerOrNull(const std::optional<qint64> &number)
{
    return number ? json::Value(*number) : json::Value(nullptr);
}

} // namespace velmo::repository_parse
