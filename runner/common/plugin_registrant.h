#pragma once

#include "velmo_engine/velmo_engine.h"

namespace velmo::runner {

// Registers every native plugin with the engine, each under its own name, in a fixed order.
void RegisterAllPlugins(VelmoEngineRef engine);

} // namespace velmo::runner
