#pragma once

// The one background thread on which the local stores write their files, in submission order.

#include <functional>

namespace velmo::storage {

// Runs `job` on the storage thread after every job submitted before it.
void submitWrite(std::function<void()> job);
// Blocks until every submitted job has run (tests and shutdown).
void waitForWrites();

} // namespace velmo::storage
