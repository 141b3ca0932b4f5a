#include "core/router/route_guards.h"

#include "core/router/router_log.h"

#include <exception>
#include <memory>

namespace velmo {

namespace {

const QString &authLocation()
{
    static const QString location = QStringLiteral("/auth");
    return location;
}

void logGuardError(const QString &error)
{
    qCDebug(lcRouteGuards).noquote() << RouteGuards::errorLinePrefix() + error;
}

QString describeCurrentException()
{
    try {
        throw;
    } catch (const std::exception &error) {
        return QString::fromUtf8(error.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

QCoro::Task<bool> askPlayer(std::shared_ptr<const PlayerExitGuardInputs> inputs, RouteState state)
{
    const std::optional<QString> filePath = state.location.query(QStringLiteral("filePath"));
    if (!filePath)
        co_return true;
    if (!inputs->isVideoFile || !inputs->isVideoFile(*filePath))
        co_return true;
    if (!inputs->playerMounted || !inputs->playerMounted() || !inputs->confirmLocalImportExit)
        co_return true;
    co_return co_await inputs->confirmLocalImportExit();
}

} // namespace

RouteGuards::RouteGuards(RouteGuardInputs inputs)
    : m_inputs(std::move(inputs))
{}

bool RouteGuards::shouldSkipAuthCheck(const QString &location)
{
    return location == QStringLiteral("/splash") || location == QStringLiteral("/auth") ||
           location == QStringLiteral("/auth/signin") || location == QStringLiteral("/onboarding");
}

bool RouteGuards::hasCompletedOnboarding() const
{
    try {
        return m_inputs.onboardingCompleted && m_inputs.onboardingCompleted();
    } catch (...) {
        return false;
    }
}

std::optional<QString> RouteGuards::globalRedirect(const RouteState &state) const
{
    if (shouldSkipAuthCheck(state.matchedLocation))
        return std::nullopt;
    try {
        if (m_inputs.preparePreferences)
            m_inputs.preparePreferences();
        if (!hasCompletedOnboarding())
            return QStringLiteral("/onboarding");
        if (m_inputs.hasValidSession && m_inputs.hasValidSession())
            return std::nullopt;
        return authLocation();
    } catch (...) {
        logGuardError(describeCurrentException());
        return authLocation();
    }
}

GlobalRedirect RouteGuards::redirect() const
{
    return [this](const RouteState &state) { return globalRedirect(state); };
}

std::optional<QString> RouteGuards::discoveryTopicRedirect(const RouteState &state,
                                                           const RouteExtraTypes &types)
{
    if (types.is(state.extra, RouteExtraKind::discoveryTopicSourcesRouteExtra))
        return std::nullopt;
    return QStringLiteral("/discovers");
}

ExitGuard playerExitGuard(PlayerExitGuardInputs inputs)
{
    auto shared = std::make_shared<const PlayerExitGuardInputs>(std::move(inputs));
    return [shared](RouteState state) { return askPlayer(shared, std::move(state)); };
}

} // namespace velmo
