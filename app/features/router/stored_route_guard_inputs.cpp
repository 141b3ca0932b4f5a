#include "features/router/stored_route_guard_inputs.h"

#include "core/json/json.h"
#include "core/json/json_reader.h"
#include "shared/storage/session_storage.h"

#include <QList>
#include <QString>

#include <exception>
#include <optional>
#include <stdexcept>

namespace velmo {

namespace {

const QString &onboardingKey()
{
    static const QString key = QStringLiteral("OnBoardingCubit");
    return key;
}

} // namespace

bool storedOnboardingCompleted(const PersistedStateStore &store)
{
    const std::optional<QByteArray> stored = store.read(onboardingKey());
    if (!stored)
        return false;
    try {
        const json::Value value = json::parse(*stored);
        const json::ObjectReader in(value, "OnBoardingState");
        in.optional<QString>("nativeLanguage");
        in.optional<QList<QString>>("learningLanguage");
        in.optional<double>("dailyGoalMinutes");
        in.optional<double>("learningLevel");
        return in.optional<bool>("completed").value_or(false);
    } catch (const std::exception &) {
        return false;
    }
}

RouteGuardInputs storedRouteGuardInputs(RouteGuardStores stores)
{
    if (!stores.preferences || !stores.persistedState || !stores.secrets || !stores.clock)
        throw std::invalid_argument("the route guards need every store");
    RouteGuardInputs inputs;
    inputs.preparePreferences = [preferences = stores.preferences] { preferences(); };
    inputs.onboardingCompleted = [persistedState = stores.persistedState] {
        return storedOnboardingCompleted(persistedState());
    };
    inputs.hasValidSession = [stores] {
        return SessionStorage(stores.preferences(), *stores.secrets, *stores.clock)
            .hasValidSession();
    };
    return inputs;
}

} // namespace velmo
