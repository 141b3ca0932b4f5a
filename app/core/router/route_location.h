#pragma once

// A location the router navigates to, as an address without scheme and host: a path and an
// optional query ("/library/folder/12?title=Work&backingCollectionId=3").
//
// - The path is kept as written (percent-encoded) without a trailing slash; "" becomes "/".
// - The query is decoded into names and values: "+" is a space, percent escapes are decoded, a
//   name without "=" has the empty value, and a name given twice keeps its last value.
// - A fragment ("#...") is dropped.

#include <QMap>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

namespace velmo {

class RouteLocation
{
public:
    RouteLocation() = default;

    static RouteLocation parse(QStringView text);

    // "/" for an empty path.
    const QString &path() const { return m_path; }
    // The path's segments between the slashes, still percent-encoded ("/a/b" gives "a", "b").
    QStringList pathSegments() const;
    // The query as written, without "?".
    const QString &queryText() const { return m_queryText; }
    const QMap<QString, QString> &queryParameters() const { return m_query; }
    // The decoded value of a query parameter, or nothing when it is absent.
    std::optional<QString> query(const QString &name) const;

    // The path, then "?" and the query when there is one.
    QString toString() const;

private:
    QString m_path = QStringLiteral("/");
    QString m_queryText;
    QMap<QString, QString> m_query;
};

// A path segment or query part with its percent escapes decoded as UTF-8.
QString decodeRouteComponent(QStringView encoded);
// A text as a path segment or query part: everything but unreserved characters escaped.
QString encodeRouteComponent(const QString &text);
// "name=value&..." in the map's order, each part encoded; empty for an empty map.
QString encodeRouteQuery(const QMap<QString, QString> &query);

// A strict decimal integer: an optional sign and at least one ASCII digit, nothing else, within
// the range of a 64-bit integer. Nothing for any other text.
std::optional<qint64> parseDecimalInteger(QStringView text);

} // namespace velmo
