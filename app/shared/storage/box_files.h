#pragma once

// Names of the box store's files: a box "<name>" keeps its records in "<name>.box" in the storage
// folder and holds "<name>.lock" beside it while it is open.

namespace velmo {

inline constexpr char kBoxDataExtension[] = ".box";
inline constexpr char kBoxLockExtension[] = ".lock";
// The box in which state holders keep their persisted state.
inline constexpr char kPersistedStateBoxName[] = "persisted_state";

} // namespace velmo
