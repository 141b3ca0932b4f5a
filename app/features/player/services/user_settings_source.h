#pragma once

// What the learning player reads and writes of the user holder: whether a user is signed in,
// the user's settings, every change of them, and the settings save. The user holder implements
// it; the player's services take it instead of the holder itself.

#include "core/async/value_stream.h"
#include "core/json/json.h"
#include "shared/models/user/user_setting.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace velmo {

// How a settings save reaches the server.
enum class SavePolicy {
    // The change shows in the user's settings at once and stays pending until the server has it.
    localUntilSynced,
    // The change shows once the server accepted it.
    serverConfirmed,
};

enum class SettingsSaveResult {
    // Nobody is signed in, the account changed, or the pending change could not be kept.
    failed,
    // Kept locally, still on its way to the server.
    pending,
    synced,
};

struct SignedInUser
{
    QString id;
    // Absent while the server has sent none.
    std::optional<UserSetting> setting{};
};

// One state of the user holder.
struct UserSettingsState
{
    // True in the holder's signed-in state, which may still carry no user.
    bool signedIn = false;
    std::optional<SignedInUser> user{};
};

class UserSettingsSource
{
public:
    virtual ~UserSettingsSource() = default;

    virtual UserSettingsState userState() const = 0;
    // Every state the holder publishes from now on (not the current one).
    virtual Stream<UserSettingsState> userStates() const = 0;
    // Saves a patch of the user's settings ({"learningDefaults": {...}}).
    virtual QCoro::Task<SettingsSaveResult> saveSettings(json::Object patch, SavePolicy policy) = 0;
};

} // namespace velmo
