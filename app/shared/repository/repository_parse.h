#pragma once

// Parse functions and request bodies the repositories of this folder share.

#include "core/api_client/repository_frame.h"
#include "core/json/json_writer.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace velmo::repository_parse {

// `data` must be a boolean.
ApiParse<bool> boolean();
// `data` must be a text; a null `data` gives nothing.
ApiParse<std::optional<QString>> textOrNothing();
// Any `data`, unread.
ApiParse<json::Value> ignored();
// As parse::list(), for a result that admits absence.
template<typename T>
ApiParse<std::optional<QList<T>>> listOrNothing()
{
    return [](const json::Value &data) {
        return std::optional<QList<T>>(json::FromJson<QList<T>>::read(data, "data"));
    };
}

// A JSON request body.
RequestBody jsonBody(json::Object body);
// A JSON array of integers.
json::Array integerArray(const QList<qint64> &values);
// A JSON array of the distinct integers, each at its first place: a set in the caller's order.
json::Array distinctIntegerArray(const QList<qint64> &values);
// A JSON array of texts.
json::Array textList(const QStringList &texts);
// The text, or null when absent.
json::Value textOrNull(const std::optional<QString> &text);
// The number, or null when absent.
json::Value integerOrNull(const std::optional<qint64> &number);

} // namespace velmo::repository_parse
