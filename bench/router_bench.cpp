// Matching a location against the application's route table, as every navigation does before
// its redirects and its pages: the target is a median under 20 µs per location, also for the
// routes declared last and for a location that no route matches, which try the whole table.

#include "core/router/app_routes.h"
#include "core/router/page_arguments.h"
#include "core/router/router.h"

#include <benchmark/benchmark.h>

#include <QStringList>

#include <vector>

namespace {

using namespace velmo;

// One location for every page route, in declaration order.
QStringList everyRoutesLocation()
{
    QStringList locations;
    for (const RouteNode *route : appRouteTable().pageRoutes()) {
        QString location = appRouteTable().fullPath(route);
        location.replace(QStringLiteral(":parentId"), QStringLiteral("12"));
        location.replace(QStringLiteral(":transcriptId"), QStringLiteral("7"));
        location.replace(QStringLiteral(":taskId"), QStringLiteral("task-1"));
        location.replace(QStringLiteral(":listId"), QStringLiteral("list-1"));
        location.replace(QStringLiteral(":type"), QStringLiteral("learn"));
        location.replace(QStringLiteral(":language"), QStringLiteral("en"));
        location.replace(QStringLiteral(":id"), QStringLiteral("42"));
        locations.append(location + QStringLiteral("?title=Work&collectionId=3"));
    }
    return locations;
}

void matchAll(benchmark::State &state, const QStringList &locations)
{
    const RouteTable &table = appRouteTable();
    qsizetype next = 0;
    for (auto _ : state) {
        const RouteLocation location = RouteLocation::parse(locations[next++ % locations.size()]);
        benchmark::DoNotOptimize(table.match(location));
    }
}

void BM_MatchEveryRoute(benchmark::State &state)
{
    matchAll(state, everyRoutesLocation());
}
BENCHMARK(BM_MatchEveryRoute)->Unit(benchmark::kMicrosecond);

void BM_MatchTheLastRoute(benchmark::State &state)
{
    matchAll(state, {QStringLiteral("/search/podcast-preview")});
}
BENCHMARK(BM_MatchTheLastRoute)->Unit(benchmark::kMicrosecond);

void BM_MatchNothing(benchmark::State &state)
{
    matchAll(state, {QStringLiteral("/no/such/location/anywhere?x=1")});
}
BENCHMARK(BM_MatchNothing)->Unit(benchmark::kMicrosecond);

// Matching and building the page of every route, as a navigation shows it.
void BM_MatchAndBuildEveryPage(benchmark::State &state)
{
    const RouteTable &table = appRouteTable();
    const QStringList locations = everyRoutesLocation();
    const RouteExtraTypes types;
    qsizetype next = 0;
    for (auto _ : state) {
        const RouteLocation location = RouteLocation::parse(locations[next++ % locations.size()]);
        const std::optional<RouteMatchChain> chain = table.match(location);
        try {
            benchmark::DoNotOptimize(
                buildPageRequest(*chain->back().node, chain->back().state, types));
        } catch (const RouteArgumentError &) {
            // A page whose required extra is missing: the missing-arguments page.
        }
    }
}
BENCHMARK(BM_MatchAndBuildEveryPage)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
