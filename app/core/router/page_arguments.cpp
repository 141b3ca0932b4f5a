#include "core/router/page_arguments.h"

#include "core/logging/log.h"
#include "core/router/router_log.h"

#include <QStringList>
#include <QVariantHash>
#include <QVariantList>

#include <cmath>
#include <limits>

namespace velmo {

namespace {

QString argumentName(const RouteParam &param)
{
    return param.argument.isEmpty() ? param.key : param.argument;
}

std::string describe(const QString &text)
{
    return text.toStdString();
}

QVariant extraArgument(const ExtraRule &rule, const QVariant &extra, const RouteExtraTypes &types)
{
    const bool matches = types.is(extra, rule.kind);
    switch (rule.use) {
    case ExtraUse::none:
        return QVariant();
    case ExtraUse::ifType:
        return matches ? extra : QVariant();
    case ExtraUse::typeOrNothing:
        if (isAbsentValue(extra))
            return QVariant();
        [[fallthrough]];
    case ExtraUse::required:
        if (!matches)
            throw RouteArgumentError("the extra is not a " +
                                     describe(routeExtraKindName(rule.kind)));
        return extra;
    case ExtraUse::requiredMap:
        break;
    }
    return QVariant();
}

void addMapMembers(const ExtraRule &rule, const QVariant &extra, const RouteExtraTypes &types,
                   QVariantMap &arguments)
{
    const std::optional<QVariantMap> map = textKeyMap(extra);
    if (!map)
        throw RouteArgumentError("the extra is not a map with text keys");
    for (const ExtraMember &member : rule.members) {
        switch (member.use) {
        case ExtraMember::Use::requiredType: {
            const QVariant value = map->value(member.key);
            if (!types.is(value, member.kind))
                throw RouteArgumentError("the extra's member " + describe(member.key) +
                                         " is not a " + describe(routeExtraKindName(member.kind)));
            arguments.insert(member.key, value);
            break;
        }
        case ExtraMember::Use::textOrNothing:
            arguments.insert(member.key, textMember(*map, member.key));
            break;
        }
    }
}

} // namespace

QVariant convertRouteParam(const RouteParam &param, const RouteState &state)
{
    const std::optional<QString> text = param.source == ParamSource::path
                                            ? state.pathParameter(param.key)
                                            : state.location.query(param.key);
    switch (param.conversion) {
    case Conversion::text:
        if (!text)
            throw RouteArgumentError("the parameter " + describe(param.key) + " is missing");
        return *text;
    case Conversion::textOrNothing:
        return text ? QVariant(*text) : QVariant();
    case Conversion::textOrEmpty:
        return text ? *text : QString();
    case Conversion::integer: {
        const std::optional<qint64> value = text ? parseDecimalInteger(*text) : std::nullopt;
        if (!value)
            throw RouteArgumentError(
                "the parameter " + describe(param.key) +
                " is not a decimal integer: " + describe(text.value_or(QString())));
        return QVariant::fromValue<qint64>(*value);
    }
    case Conversion::integerOrNothing: {
        const std::optional<qint64> value = text ? parseDecimalInteger(*text) : std::nullopt;
        return value ? QVariant::fromValue<qint64>(*value) : QVariant();
    }
    case Conversion::trueOnlyIfTrue:
        return text && *text == QStringLiteral("true");
    }
    return QVariant();
}

PageRequest buildPageRequest(const RouteNode &route, const RouteState &state,
                             const RouteExtraTypes &types)
{
    if (route.build)
        return route.build(state, types);
    PageRequest request;
    request.page = route.page;
    for (const RouteParam &param : route.params)
        request.arguments.insert(argumentName(param), convertRouteParam(param, state));
    if (route.extra.use == ExtraUse::requiredMap)
        addMapMembers(route.extra, state.extra, types, request.arguments);
    else if (route.extra.use != ExtraUse::none)
        request.arguments.insert(route.extra.argument,
                                 extraArgument(route.extra, state.extra, types));
    for (auto it = route.fixedArguments.constBegin(); it != route.fixedArguments.constEnd(); ++it)
        request.arguments.insert(it.key(), it.value());
    return request;
}

PageRequest pageRequestFor(const RouteNode &route, const RouteState &state,
                           const RouteExtraTypes &types)
{
    try {
        return buildPageRequest(route, state, types);
    } catch (const RouteArgumentError &error) {
        qCWarning(lcRouter).noquote()
            << logEvent(QStringLiteral("route_arguments_unusable"),
                        {{QStringLiteral("route"), route.pageName()},
                         {QStringLiteral("location"), state.location.toString()},
                         {QStringLiteral("error"), QString::fromStdString(error.what())}});
        return missingArgumentsPage();
    }
}

PageRequest missingArgumentsPage()
{
    return PageRequest{PageKey::missingArguments, {}};
}

bool isAbsentValue(const QVariant &value)
{
    return !value.isValid() || value.isNull();
}

std::optional<QVariantMap> textKeyMap(const QVariant &value)
{
    if (value.metaType() == QMetaType::fromType<QVariantMap>())
        return value.toMap();
    if (value.metaType() == QMetaType::fromType<QVariantHash>()) {
        QVariantMap map;
        const QVariantHash hash = value.toHash();
        for (auto it = hash.constBegin(); it != hash.constEnd(); ++it)
            map.insert(it.key(), it.value());
        return map;
    }
    return std::nullopt;
}

QVariant textMember(const QVariantMap &map, const QString &key)
{
    const QVariant value = map.value(key);
    if (isAbsentValue(value))
        return QVariant();
    if (value.metaType() != QMetaType::fromType<QString>())
        throw RouteArgumentError("the extra's member " + describe(key) + " is not text");
    return value;
}

QVariant textListMember(const QVariantMap &map, const QString &key)
{
    const QVariant value = map.value(key);
    if (isAbsentValue(value))
        return QVariant();
    if (value.metaType() == QMetaType::fromType<QStringList>())
        return value;
    if (value.metaType() != QMetaType::fromType<QVariantList>())
        throw RouteArgumentError("the extra's member " + describe(key) + " is not a list");
    QStringList texts;
    for (const QVariant &element : value.toList()) {
        if (element.metaType() == QMetaType::fromType<QString>())
            texts.append(element.toString());
    }
    return texts;
}

bool trueMember(const QVariantMap &map, const QString &key)
{
    const QVariant value = map.value(key);
    return value.metaType() == QMetaType::fromType<bool>() && value.toBool();
}

std::optional<qint64> wholeNumber(const QVariant &value)
{
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
        return value.toLongLong();
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::UShort: {
        const qulonglong number = value.toULongLong();
        constexpr auto largest = static_cast<qulonglong>(std::numeric_limits<qint64>::max());
        return static_cast<qint64>(number > largest ? largest : number);
    }
    case QMetaType::Double:
    case QMetaType::Float: {
        const double number = value.toDouble();
        if (!std::isfinite(number))
            return std::nullopt;
        // 2^63 is the first double beyond the range.
        constexpr double limit = 9223372036854775808.0;
        if (number >= limit)
            return std::numeric_limits<qint64>::max();
        if (number < -limit)
            return std::numeric_limits<qint64>::min();
        return static_cast<qint64>(std::trunc(number));
    }
    default:
        return std::nullopt;
    }
}

} // namespace velmo
