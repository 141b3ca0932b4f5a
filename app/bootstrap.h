#pragma once

namespace velmo::engine {
class AppContext;
}

namespace velmo {

class Environment;

// The start-up sequence: builds the application root over the loaded environment file, runs its
// start-up steps and shows the root view. The engine's release tears the root down.
void bootstrap(engine::AppContext &context, Environment environment);

} // namespace velmo
