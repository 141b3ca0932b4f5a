#pragma once

// From a matched route to the page it shows: the route's parameters converted, its extra checked,
// its fixed values added (route_definition.h), or its own builder.
//
// Arguments a page cannot be built from (an *integer* parameter that is not a decimal integer, a
// required extra that is missing or of another type, a map member of the wrong type) make the
// route show the missing-arguments page instead, with one log line under "Router" saying why.

#include "core/router/route_definition.h"

#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>
#include <stdexcept>

namespace velmo {

class RouteArgumentError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The page of a matched page route; throws RouteArgumentError.
PageRequest buildPageRequest(const RouteNode &route, const RouteState &state,
                             const RouteExtraTypes &types);
// As buildPageRequest, but the missing-arguments page for unusable arguments.
PageRequest pageRequestFor(const RouteNode &route, const RouteState &state,
                           const RouteExtraTypes &types);
PageRequest missingArgumentsPage();

// Helpers for the builders of routes with rules of their own.

// No value: invalid, or a null pointer.
bool isAbsentValue(const QVariant &value);
// The value as a map with text keys (QVariantMap, or a QVariantHash copied into one); nothing for
// any other value.
std::optional<QVariantMap> textKeyMap(const QVariant &value);
// A member read as text: its text, or nothing when absent; throws for a member of another type.
QVariant textMember(const QVariantMap &map, const QString &key);
// A member read as a list: its text elements in order (QStringList), or nothing when absent;
// throws for a member that is not a list.
QVariant textListMember(const QVariantMap &map, const QString &key);
// True only for a member that is the boolean true.
bool trueMember(const QVariantMap &map, const QString &key);
// A number as a whole number, cut toward zero (and kept within the range of 64 bits); nothing
// for a value that is not a number, or not finite.
std::optional<qint64> wholeNumber(const QVariant &value);
// One converted parameter; throws for an *integer* that does not parse.
QVariant convertRouteParam(const RouteParam &param, const RouteState &state);

} // namespace velmo
