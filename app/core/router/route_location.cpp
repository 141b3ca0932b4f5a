#include "core/router/route_location.h"

#include <QByteArray>
#include <QUrl>

namespace velmo {

RouteLocation RouteLocation::parse(QStringView text)
{
    RouteLocation location;
    const qsizetype fragment = text.indexOf(QLatin1Char('#'));
    if (fragment >= 0)
        text = text.left(fragment);
    const qsizetype question = text.indexOf(QLatin1Char('?'));
    QStringView path = question >= 0 ? text.left(question) : text;
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    location.m_path = path.isEmpty() ? QStringLiteral("/") : path.toString();
    if (question < 0)
        return location;
    location.m_queryText = text.mid(question + 1).toString();
    for (QStringView part : QStringView(location.m_queryText).split(QLatin1Char('&'))) {
        if (part.isEmpty())
            continue;
        const qsizetype equals = part.indexOf(QLatin1Char('='));
        const QStringView name = equals >= 0 ? part.left(equals) : part;
        const QStringView value = equals >= 0 ? part.mid(equals + 1) : QStringView();
        location.m_query.insert(decodeRouteComponent(name), decodeRouteComponent(value));
    }
    return location;
}

QStringList RouteLocation::pathSegments() const
{
    QStringList segments = m_path.split(QLatin1Char('/'));
    // The leading slash gives an empty first segment; "/" gives no segment at all.
    if (!segments.isEmpty() && segments.first().isEmpty())
        segments.removeFirst();
    if (segments.size() == 1 && segments.first().isEmpty())
        segments.clear();
    return segments;
}

std::optional<QString> RouteLocation::query(const QString &name) const
{
    const auto found = m_query.constFind(name);
    if (found == m_query.constEnd())
        return std::nullopt;
    return *found;
}

QString RouteLocation::toString() const
{
    if (m_queryText.isEmpty())
        return m_path;
    return m_path + QLatin1Char('?') + m_queryText;
}

QString decodeRouteComponent(QStringView encoded)
{
    QString text = encoded.toString();
    text.replace(QLatin1Char('+'), QLatin1Char(' '));
    return QUrl::fromPercentEncoding(text.toUtf8());
}

QString encodeRouteComponent(const QString &text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

QString encodeRouteQuery(const QMap<QString, QString> &query)
{
    QStringList parts;
    for (auto it = query.constBegin(); it != query.constEnd(); ++it)
        parts.append(encodeRouteComponent(it.key()) + QLatin1Char('=') +
                     encodeRouteComponent(it.value()));
    return parts.join(QLatin1Char('&'));
}

std::optional<qint64> parseDecimalInteger(QStringView text)
{
    QStringView digits = text;
    if (!digits.isEmpty() &&
        (digits.front() == QLatin1Char('-') || digits.front() == QLatin1Char('+')))
        digits = digits.mid(1);
    if (digits.isEmpty())
        return std::nullopt;
    for (QChar character : digits) {
        if (character < QLatin1Char('0') || character > QLatin1Char('9'))
            return std::nullopt;
    }
    bool ok = false;
    const qint64 value = text.toLongLong(&ok, 10);
    if (!ok)
        return std::nullopt;
    return value;
}

} // namespace velmo
