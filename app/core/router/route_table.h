#pragma once

// The route tree of a router, checked once and indexed for matching and for locations by name.
//
// Matching follows the tree in declaration order, depth first: a page route matches when its own
// path's segments match the next segments of the location ("name" literally and case-sensitively,
// ":param" any one segment); the location must be used up by the route or by one of its
// children. Shells are transparent: their children are tried in their place. The first route that
// uses up the whole path wins, so "/content/5/search" passes over "/content/:id", which has no
// child, to the later "/content/:id/search".

#include "core/router/route_definition.h"

#include <QHash>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>
#include <stdexcept>
#include <vector>

namespace velmo {

// A route tree that cannot be used: a name given twice, a child path that is absolute, a top-level
// path that is not, a shell without a navigator key.
class RouteTableError : public std::logic_error
{
public:
    using std::logic_error::logic_error;
};

// One step of a matched location, outermost first: a shell (with the branch the location lies in
// for a stateful shell), or a page with the state its builder sees.
struct RouteMatchStep
{
    const RouteNode *node = nullptr;
    int branch = -1;
    // The navigator the step's entry stands in.
    QString navigator;
    RouteState state;
};
using RouteMatchChain = std::vector<RouteMatchStep>;

class RouteTable
{
public:
    // Throws RouteTableError.
    RouteTable(QString rootNavigator, std::vector<RouteNode> routes);
    RouteTable(const RouteTable &) = delete;
    RouteTable &operator=(const RouteTable &) = delete;

    const QString &rootNavigator() const { return m_rootNavigator; }
    const std::vector<RouteNode> &routes() const { return m_routes; }

    // The steps down to the route that uses up the location's path; nothing when none does.
    std::optional<RouteMatchChain> match(const RouteLocation &location,
                                         const QVariant &extra = {}) const;

    // The route of a name (compared exactly); null when none has it.
    const RouteNode *routeNamed(const QString &name) const;
    // A route's full path pattern ("/listen/:listId/player"); empty for shells.
    QString fullPath(const RouteNode *route) const;
    // The location of a named route: its full path with each ":param" replaced by the encoded
    // parameter, then the encoded query. Nothing for an unknown name or a missing parameter.
    std::optional<QString> namedLocation(const QString &name,
                                         const QMap<QString, QString> &pathParameters = {},
                                         const QMap<QString, QString> &query = {}) const;
    // The location a branch of a stateful shell shows first: the full path of its first route.
    QString branchLocation(const RouteNode *shell, int branch) const;

    // Every page route, in declaration order.
    std::vector<const RouteNode *> pageRoutes() const;

private:
    struct Compiled
    {
        QString fullPath;
        QStringList segments;
        const RouteNode *parentPage = nullptr;
    };
    // One step of the search: a node, the branch taken, the navigator it stands in and, for a
    // page, the segments it used.
    struct Hit
    {
        const RouteNode *node;
        int branch;
        const QString *navigator;
        qsizetype at;
        qsizetype count;
    };

    void index(const std::vector<RouteNode> &nodes, const RouteNode *parentPage,
               const QString &navigator);
    bool search(const std::vector<RouteNode> &nodes, const QStringList &segments, qsizetype at,
                const QString &navigator, std::vector<Hit> &hits) const;

    QString m_rootNavigator;
    std::vector<RouteNode> m_routes;
    QHash<const RouteNode *, Compiled> m_compiled;
    QHash<QString, const RouteNode *> m_names;
    std::vector<const RouteNode *> m_pages;
};

} // namespace velmo
