#pragma once

// Keeps the user's learning defaults and the server's copy in step. When a user signs in, the
// server's record is handed to the learning configuration holder to apply (once per sign-in);
// an account without one gets the device's values. Local changes are uploaded 800 ms after the
// last one, as a patch of the fields that differ from what the server is believed to hold (the
// baseline); the fields of a group travel together. A failed upload puts the baseline back, so
// its fields go again with the next upload.

#include "core/async/async_event.h"
#include "core/async/lifetime_guard.h"
#include "core/async/value_stream.h"
#include "core/json/json.h"
#include "core/time/clock.h"
#include "features/player/services/user_settings_source.h"
#include "shared/models/user/user_setting.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace velmo {

class LearningDefaultsSync
{
public:
    static constexpr std::chrono::milliseconds kUploadDelay{800};

    // The holder's current defaults as the server keeps them (learningDefaultsPayload).
    using PayloadBuilder = std::function<json::Object()>;
    // Whether the holder has loaded its local preferences.
    using ReadyCheck = std::function<bool()>;
    // Applies a server record to the holder; completes when done.
    using Apply = std::function<QCoro::Task<void>(LearningDefaults)>;

    // The user holder and the clock outlive the sync.
    LearningDefaultsSync(PayloadBuilder payload, ReadyCheck isReady, Apply apply,
                         UserSettingsSource &user, Clock &clock);
    ~LearningDefaultsSync();
    LearningDefaultsSync(const LearningDefaultsSync &) = delete;
    LearningDefaultsSync &operator=(const LearningDefaultsSync &) = delete;

    // Handles the user holder's current state at once, then every state it publishes.
    void subscribe();
    // (Re)starts the upload timer.
    void scheduleServerSave();
    // Uploads a scheduled change at once (not awaited), then stops watching the user.
    void dispose();

private:
    // A server record being applied; uploads wait until it is done.
    struct PendingApply
    {
        bool done = true;
        AsyncEvent finished;
    };

    void handle(const UserSettingsState &state);
    void resetTimer();
    // Starts the apply of a server record and remembers it as the pending one.
    void startApply(LearningDefaults defaults);
    static QCoro::Task<void> runApply(std::shared_ptr<PendingApply> pending,
                                      QCoro::Task<void> apply);
    QCoro::Task<void> upload();
    // The signed-in user's id, in a signed-in state with a user.
    std::optional<QString> signedInUserId() const;

    PayloadBuilder m_payload;
    ReadyCheck m_isReady;
    Apply m_apply;
    UserSettingsSource &m_user;
    Clock &m_clock;
    Subscription m_subscription;
    bool m_disposed = false;
    json::Object m_baseline;
    // Counts the baselines set, so that a failed upload restores only its own.
    quint64 m_baselineVersion = 0;
    std::shared_ptr<PendingApply> m_pendingApply = std::make_shared<PendingApply>();
    std::optional<QString> m_scheduledUserId;
    quint64 m_generation = 0;
    std::optional<QString> m_currentUserId;
    std::unique_ptr<ScheduledTimer> m_timer;
    LifetimeGuard m_lifetime{"The learning defaults sync"};
};

} // namespace velmo
