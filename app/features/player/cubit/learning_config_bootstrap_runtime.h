#pragma once

// The holder's start-up: the load of the learning preferences, the loop defaults, and the
// subscription to account changes for the server's learning defaults.

#include "features/player/models/learning_config_enums.h"
#include "features/player/models/loop_defaults_snapshot.h"
#include "features/player/services/loop_defaults_store.h"
#include "shared/models/user/user_setting.h"

#include <QString>
#include <qcoro/qcorotask.h>

#include <optional>

namespace velmo {

struct LearningConfigCore;

class LearningConfigBootstrapRuntime
{
public:
    explicit LearningConfigBootstrapRuntime(LearningConfigCore &core)
        : m_core(core)
    {}

    // Runs the load, marks the holder ready whatever its end, then follows the account.
    QCoro::Task<void> _initRuntime();
    QCoro::Task<void> _loadConfigRuntime();
    void _subscribeToUserCubitRuntime();

    // The mode of exactly that name; anything else shows.
    static LearningConfigSubtitleDisplayMode
    _parseSubtitleDisplayModeRuntime(const std::optional<QString> &name);
    static LearningConfigTranslateDisplayMode
    _parseTranslateDisplayModeRuntime(const std::optional<QString> &name);

    // The sync's entry for a server record of the user's learning defaults.
    QCoro::Task<void> _applyServerLearningDefaults(LearningDefaults defaults);
    // Writes the server's values into the preferences and the record: a present key replaces
    // the local default, a transcript's display override stays in force, a local custom colour
    // survives a server record without one, and a local chunk focus survives a server focus
    // without its flag. A record that cannot express the local values schedules an upload.
    QCoro::Task<void> _applyServerLearningDefaultsRuntime(LearningDefaults defaults);

    static LoopDefaultsSnapshot _loopDefaultsFromStoredRuntime(const StoredLoopDefaults &stored);
    static StoredLoopDefaults
    _storedLoopDefaultsFromSnapshotRuntime(const LoopDefaultsSnapshot &snapshot);
    void _setLoopDefaultsRuntime(const LoopDefaultsSnapshot &snapshot);

private:
    void markReady();

    LearningConfigCore &m_core;
};

} // namespace velmo
