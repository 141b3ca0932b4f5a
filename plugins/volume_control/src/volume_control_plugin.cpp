#include "volume_control/volume_control_plugin_c_api.h"

#include "velmo_engine/plugin_registrar.h"

// The plugin publishes its service object on the registrar once the application needs it; until
// then registration only claims the plugin's name with the engine.
void VolumeControlPluginRegisterWithRegistrar(VelmoPluginRegistrarRef registrar)
{
    velmo::engine::PluginRegistrar::fromRef(registrar);
}
