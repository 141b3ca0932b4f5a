#pragma once

// What the router tests share: stand-ins for the records pages receive as extras, bound to their
// kinds; an observer that writes what the navigators report as lines; a router over the
// application's table.

#include "core/router/app_routes.h"
#include "core/router/navigation_observer.h"
#include "core/router/router.h"

#include <QMetaType>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace router_test {

struct UserWord
{
    qint64 id = 0;
    bool operator==(const UserWord &) const = default;
};
struct SentenceSnip
{
    std::optional<QString> sourceKey;
    bool operator==(const SentenceSnip &) const = default;
};
struct TopicExtra
{
    QString topic;
    bool operator==(const TopicExtra &) const = default;
};
struct BatchImportArgs
{
    bool operator==(const BatchImportArgs &) const = default;
};
struct EpisodeTranscriptArgs
{
    bool operator==(const EpisodeTranscriptArgs &) const = default;
};
struct Podcast
{
    bool operator==(const Podcast &) const = default;
};
struct LinkImport
{
    bool operator==(const LinkImport &) const = default;
};
struct Platform
{
    bool operator==(const Platform &) const = default;
};
struct Sentence
{
    bool operator==(const Sentence &) const = default;
};
struct PickedFile
{
    bool operator==(const PickedFile &) const = default;
};
struct SearchExtra
{
    bool operator==(const SearchExtra &) const = default;
};
struct PdfTask
{
    bool operator==(const PdfTask &) const = default;
};

// Every kind bound to its stand-in; the snip answers its "sourceKey".
velmo::RouteExtraTypes extraTypes();

// "push <entry>", "pop <entry> -> <uncovered>", "remove <entry>", "replace <new> <- <old>";
// an entry is its page name, or its page's class name when it has none.
class EventLog : public velmo::NavigationObserver
{
public:
    QStringList lines;

    static QString label(const velmo::NavigationEntry &entry);

    void didPush(const velmo::NavigationEntry &route,
                 const std::optional<velmo::NavigationEntry> &previous) override;
    void didPop(const velmo::NavigationEntry &route,
                const std::optional<velmo::NavigationEntry> &previous) override;
    void didRemove(const velmo::NavigationEntry &route,
                   const std::optional<velmo::NavigationEntry> &previous) override;
    void didReplace(const velmo::NavigationEntry &newRoute,
                    const velmo::NavigationEntry &oldRoute) override;
};

// The labels of a stack, bottom first.
QStringList labels(const QList<velmo::NavigationEntry> &entries);

// A router over the application's table with the stand-in extras and no redirect unless given.
std::unique_ptr<velmo::Router> appRouter(velmo::RouterOptions options = {});

// Runs a navigation that applies at once and gives whether it did.
bool settled(QCoro::Task<bool> task);

} // namespace router_test

Q_DECLARE_METATYPE(router_test::UserWord)
Q_DECLARE_METATYPE(router_test::SentenceSnip)
Q_DECLARE_METATYPE(router_test::TopicExtra)
Q_DECLARE_METATYPE(router_test::BatchImportArgs)
Q_DECLARE_METATYPE(router_test::EpisodeTranscriptArgs)
Q_DECLARE_METATYPE(router_test::Podcast)
Q_DECLARE_METATYPE(router_test::LinkImport)
Q_DECLARE_METATYPE(router_test::Platform)
Q_DECLARE_METATYPE(router_test::Sentence)
Q_DECLARE_METATYPE(router_test::PickedFile)
Q_DECLARE_METATYPE(router_test::SearchExtra)
Q_DECLARE_METATYPE(router_test::PdfTask)
