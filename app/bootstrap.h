#pragma once

namespace velmo::engine {
class AppContext;
}

namespace velmo {

// The start-up sequence: readies the application's services and shows its root view.
void bootstrap(engine::AppContext &context);

} // namespace velmo
