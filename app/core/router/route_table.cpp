#include "core/router/route_table.h"

namespace velmo {

std::optional<QString> RouteState::pathParameter(const QString &key) const
{
    const auto found = pathParameters.constFind(key);
    if (found == pathParameters.constEnd())
        return std::nullopt;
    return *found;
}

RouteTable::RouteTable(QString rootNavigator, std::vector<RouteNode> routes)
    : m_rootNavigator(std::move(rootNavigator))
    , m_routes(std::move(routes))
{
    index(m_routes, nullptr, m_rootNavigator);
}

void RouteTable::index(const std::vector<RouteNode> &nodes, const RouteNode *parentPage,
                       const QString &navigator)
{
    for (const RouteNode &node : nodes) {
        if (node.kind != RouteNodeKind::page) {
            if (node.navigator.isEmpty())
                throw RouteTableError("a shell or branch route has no navigator key");
            if (node.kind == RouteNodeKind::statefulShell) {
                for (const RouteNode &branch : node.children) {
                    if (branch.kind != RouteNodeKind::branch)
                        throw RouteTableError(
                            "a stateful shell holds something else than branches");
                }
            }
            // Routes below a shell start again from the top: their paths are absolute.
            index(node.children, nullptr, node.navigator);
            continue;
        }
        const bool absolute = node.path.startsWith(QLatin1Char('/'));
        if (absolute == (parentPage != nullptr))
            throw RouteTableError(("the path " + node.path.toStdString() +
                                   (parentPage ? " of a child route is absolute"
                                               : " of a top-level route is relative")));
        Compiled compiled;
        compiled.parentPage = parentPage;
        compiled.segments = node.path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
        compiled.fullPath =
            parentPage ? m_compiled.value(parentPage).fullPath + QLatin1Char('/') + node.path
                       : node.path;
        m_compiled.insert(&node, compiled);
        m_pages.push_back(&node);
        if (!node.name.isEmpty()) {
            if (m_names.contains(node.name))
                throw RouteTableError("the route name " + node.name.toStdString() +
                                      " is given twice");
            m_names.insert(node.name, &node);
        }
        index(node.children, &node, navigator);
    }
}

std::optional<RouteMatchChain> RouteTable::match(const RouteLocation &location,
                                                 const QVariant &extra) const
{
    const QStringList segments = location.pathSegments();
    if (!location.path().startsWith(QLatin1Char('/')) || segments.isEmpty())
        return std::nullopt;
    std::vector<Hit> hits;
    if (!search(m_routes, segments, 0, m_rootNavigator, hits))
        return std::nullopt;
    // The states of the winning steps only: the matched location and the parameters so far.
    RouteMatchChain chain;
    chain.reserve(hits.size());
    QString matched;
    QMap<QString, QString> parameters;
    for (const Hit &hit : hits) {
        RouteMatchStep step;
        step.node = hit.node;
        step.branch = hit.branch;
        step.navigator = *hit.navigator;
        if (hit.node->kind == RouteNodeKind::page) {
            const Compiled &compiled = *m_compiled.constFind(hit.node);
            for (qsizetype i = 0; i < hit.count; ++i) {
                const QString &segment = segments[hit.at + i];
                const QString &pattern = compiled.segments[i];
                if (pattern.startsWith(QLatin1Char(':')))
                    parameters.insert(pattern.mid(1), decodeRouteComponent(segment));
                matched += QLatin1Char('/') + segment;
            }
            step.state.fullPath = compiled.fullPath;
            step.state.name = hit.node->name;
        }
        step.state.location = location;
        step.state.matchedLocation = matched;
        step.state.pathParameters = parameters;
        step.state.extra = extra;
        chain.push_back(std::move(step));
    }
    return chain;
}

bool RouteTable::search(const std::vector<RouteNode> &nodes, const QStringList &segments,
                        qsizetype at, const QString &navigator, std::vector<Hit> &hits) const
{
    for (const RouteNode &node : nodes) {
        switch (node.kind) {
        case RouteNodeKind::shell:
            hits.push_back(Hit{&node, -1, &navigator, at, 0});
            if (search(node.children, segments, at, node.navigator, hits))
                return true;
            hits.pop_back();
            break;
        case RouteNodeKind::statefulShell:
            for (std::size_t branch = 0; branch < node.children.size(); ++branch) {
                const RouteNode &branchNode = node.children[branch];
                hits.push_back(Hit{&node, static_cast<int>(branch), &navigator, at, 0});
                if (search(branchNode.children, segments, at, branchNode.navigator, hits))
                    return true;
                hits.pop_back();
            }
            break;
        case RouteNodeKind::branch:
            break;
        case RouteNodeKind::page: {
            const Compiled &compiled = *m_compiled.constFind(&node);
            const qsizetype count = compiled.segments.size();
            if (at + count > segments.size())
                break;
            bool matches = true;
            for (qsizetype i = 0; i < count && matches; ++i) {
                const QString &pattern = compiled.segments[i];
                matches = pattern.startsWith(QLatin1Char(':')) || pattern == segments[at + i];
            }
            if (!matches)
                break;
            hits.push_back(Hit{&node, -1, &navigator, at, count});
            if (at + count == segments.size() ||
                search(node.children, segments, at + count, navigator, hits))
                return true;
            hits.pop_back();
            break;
        }
        }
    }
    return false;
}

const RouteNode *RouteTable::routeNamed(const QString &name) const
{
    return m_names.value(name, nullptr);
}

QString RouteTable::fullPath(const RouteNode *route) const
{
    const auto found = m_compiled.constFind(route);
    return found == m_compiled.constEnd() ? QString() : found->fullPath;
}

std::optional<QString> RouteTable::namedLocation(const QString &name,
                                                 const QMap<QString, QString> &pathParameters,
                                                 const QMap<QString, QString> &query) const
{
    const RouteNode *route = routeNamed(name);
    if (!route)
        return std::nullopt;
    QStringList parts;
    for (const QString &segment : fullPath(route).split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (!segment.startsWith(QLatin1Char(':'))) {
            parts.append(segment);
            continue;
        }
        const auto value = pathParameters.constFind(segment.mid(1));
        if (value == pathParameters.constEnd())
            return std::nullopt;
        parts.append(encodeRouteComponent(*value));
    }
    QString location = QLatin1Char('/') + parts.join(QLatin1Char('/'));
    if (!query.isEmpty())
        location += QLatin1Char('?') + encodeRouteQuery(query);
    return location;
}

QString RouteTable::branchLocation(const RouteNode *shell, int branch) const
{
    if (!shell || branch < 0 || static_cast<std::size_t>(branch) >= shell->children.size())
        return QString();
    const RouteNode &branchNode = shell->children[static_cast<std::size_t>(branch)];
    if (branchNode.children.empty())
        return QString();
    return fullPath(&branchNode.children.front());
}

std::vector<const RouteNode *> RouteTable::pageRoutes() const
{
    return m_pages;
}

} // namespace velmo
