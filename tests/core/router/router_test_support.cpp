#include "router_test_support.h"

#include "support/await_task.h"

namespace router_test {

using velmo::NavigationEntry;
using velmo::RouteExtraKind;

velmo::RouteExtraTypes extraTypes()
{
    velmo::RouteExtraTypes types;
    types.bind<UserWord>(RouteExtraKind::userWord);
    types.bind<SentenceSnip>(
        RouteExtraKind::sentenceSnip,
        std::function<std::optional<QString>(const SentenceSnip &, const QString &)>(
            [](const SentenceSnip &snip, const QString &member) {
                return member == QStringLiteral("sourceKey") ? snip.sourceKey : std::nullopt;
            }));
    types.bind<TopicExtra>(RouteExtraKind::discoveryTopicSourcesRouteExtra);
    types.bind<BatchImportArgs>(RouteExtraKind::batchTranscriptImportArgs);
    types.bind<EpisodeTranscriptArgs>(RouteExtraKind::batchEpisodeTranscriptArgs);
    types.bind<Podcast>(RouteExtraKind::podcastResult);
    types.bind<LinkImport>(RouteExtraKind::linkImportResponse);
    types.bind<Platform>(RouteExtraKind::linkImportPlatform);
    types.bind<Sentence>(RouteExtraKind::sentence);
    types.bind<PickedFile>(RouteExtraKind::pickedFile);
    types.bind<SearchExtra>(RouteExtraKind::searchPageRouteExtra);
    types.bind<PdfTask>(RouteExtraKind::pdfAiImportTask);
    return types;
}

QString EventLog::label(const NavigationEntry &entry)
{
    return entry.name.isEmpty() ? velmo::pageKeyName(entry.page.page) : entry.name;
}

QStringList labels(const QList<NavigationEntry> &entries)
{
    QStringList result;
    for (const NavigationEntry &entry : entries)
        result.append(EventLog::label(entry));
    return result;
}

void EventLog::didPush(const NavigationEntry &route, const std::optional<NavigationEntry> &)
{
    lines.append(QStringLiteral("push ") + label(route));
}

void EventLog::didPop(const NavigationEntry &route, const std::optional<NavigationEntry> &previous)
{
    lines.append(QStringLiteral("pop ") + label(route) + QStringLiteral(" -> ") +
                 (previous ? label(*previous) : QStringLiteral("nothing")));
}

void EventLog::didRemove(const NavigationEntry &route, const std::optional<NavigationEntry> &)
{
    lines.append(QStringLiteral("remove ") + label(route));
}

void EventLog::didReplace(const NavigationEntry &newRoute, const NavigationEntry &oldRoute)
{
    lines.append(QStringLiteral("replace ") + label(newRoute) + QStringLiteral(" <- ") +
                 label(oldRoute));
}

std::unique_ptr<velmo::Router> appRouter(velmo::RouterOptions options)
{
    options.extraTypes = extraTypes();
    return std::make_unique<velmo::Router>(velmo::appRouteTable(), std::move(options));
}

bool settled(QCoro::Task<bool> task)
{
    return velmo::testing::awaitTask(std::move(task));
}

} // namespace router_test
