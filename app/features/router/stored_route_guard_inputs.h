#pragma once

// The route guards' inputs (core/router/route_guards.h) over the stores the guards read: the
// session stored in the preferences store, and the on-boarding record that the on-boarding holder
// keeps in the persisted-state store under "OnBoardingCubit". Every call reads the stores anew.

#include "core/router/route_guards.h"
#include "core/time/clock.h"
#include "shared/storage/credential_store.h"
#include "shared/storage/persisted_state_store.h"
#include "shared/storage/preferences_store.h"

#include <functional>

namespace velmo {

struct RouteGuardStores
{
    // The preferences store; throws when it cannot be had.
    std::function<PreferencesStore &()> preferences;
    // The persisted-state store; throws while it is not open (LocalStores::persistedState).
    std::function<PersistedStateStore &()> persistedState;
    // Both must outlive the guards.
    SecretStore *secrets = nullptr;
    const Clock *clock = nullptr;
};

RouteGuardInputs storedRouteGuardInputs(RouteGuardStores stores);

// `completed` of the stored on-boarding record: false when none is stored or it cannot be read
// (not JSON, not an object, or a member of another kind than the holder reads: "nativeLanguage"
// text, "learningLanguage" a list of texts, "dailyGoalMinutes" and "learningLevel" numbers,
// "completed" a boolean; a missing or null member takes its initial value).
bool storedOnboardingCompleted(const PersistedStateStore &store);

} // namespace velmo
