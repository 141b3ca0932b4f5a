#pragma once

// The route guards: whether a location may be shown, or the user must first go through
// on-boarding or sign-in, and the guards of single routes.
//
// globalRedirect is the router's top-level redirect. Its rules, the first that decides ends it:
// 1. The exempt locations ("/splash", "/auth", "/auth/signin", "/onboarding", compared exactly
//    with the location's path) pass; no store is read.
// 2. The preferences store is made ready (RouteGuardInputs::preparePreferences).
// 3. Unless on-boarding was completed: "/onboarding" (before the session rule, so a signed-in
//    user who has not finished on-boarding goes there too).
// 4. A valid stored session passes; otherwise "/auth".
// 5. An error in 2 to 4 writes the debug line "路由守卫错误: " and the error under
//    "RouteGuards", and gives "/auth". The on-boarding read never fails: its errors count as not
//    completed.
//
// The guards keep nothing between navigations: every evaluation reads the stores anew. The
// sign-in pages and the on-boarding page are never left by a guard; they navigate on themselves.

#include "core/router/route_definition.h"
#include "core/router/router.h"

#include <QString>

#include <functional>
#include <optional>

namespace velmo {

// The stored state the guards read, as small functions over the stores (features/router binds
// them to the preferences store, the session storage and the persisted-state store).
struct RouteGuardInputs
{
    // Makes the preferences store ready; throws when it cannot be had.
    std::function<void()> preparePreferences;
    // `completed` of the stored on-boarding record; a throw counts as false.
    std::function<bool()> onboardingCompleted;
    // Whether the stored session is valid (its expiry lies after now); a throw is an error of
    // rule 5.
    std::function<bool()> hasValidSession;
};

class RouteGuards
{
public:
    // The start of the debug line of rule 5.
    static QString errorLinePrefix() { return QStringLiteral("路由守卫错误: "); }

    explicit RouteGuards(RouteGuardInputs inputs);

    std::optional<QString> globalRedirect(const RouteState &state) const;
    // The redirect as the router takes it; the guards must outlive the router.
    GlobalRedirect redirect() const;

    // True for the exempt locations.
    static bool shouldSkipAuthCheck(const QString &location);
    // False also when the read fails.
    bool hasCompletedOnboarding() const;

    // The redirect of "/discovers/topic": nothing when the extra is a
    // DiscoveryTopicSourcesRouteExtra, "/discovers" otherwise.
    static std::optional<QString> discoveryTopicRedirect(const RouteState &state,
                                                         const RouteExtraTypes &types);

private:
    RouteGuardInputs m_inputs;
};

// What the player's exit guard asks of the player.
struct PlayerExitGuardInputs
{
    // Whether a file path is a video by its extension (the media file-type configuration).
    std::function<bool(const QString &filePath)> isVideoFile;
    // Whether the player's navigator is shown and its page still there.
    std::function<bool()> playerMounted;
    // Asks the player whether leaving is fine: true at once when no import of the local file is
    // unsaved, processing, submitted or being transcribed; otherwise the user confirms (true) or
    // cancels (false).
    std::function<QCoro::Task<bool>()> confirmLocalImportExit;
};

// The exit guard of "/awesome-player": leaving is allowed without asking unless the location has
// a query "filePath" that names a video file and the player is mounted; then the player decides.
ExitGuard playerExitGuard(PlayerExitGuardInputs inputs);

} // namespace velmo
