#pragma once

// Native plugin: volume control.

#include "velmo_engine/velmo_engine.h"

#if defined(_WIN32)
#  if defined(VOLUME_CONTROL_PLUGIN_BUILDING)
#    define VOLUME_CONTROL_PLUGIN_EXPORT __declspec(dllexport)
#  else
#    define VOLUME_CONTROL_PLUGIN_EXPORT __declspec(dllimport)
#  endif
#else
#  define VOLUME_CONTROL_PLUGIN_EXPORT __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

// The plugin's name, under which the host asks the engine for its registrar.
#define VOLUME_CONTROL_PLUGIN_NAME "volume_control"

VOLUME_CONTROL_PLUGIN_EXPORT void
VolumeControlPluginRegisterWithRegistrar(VelmoPluginRegistrarRef registrar);

#ifdef __cplusplus
}
#endif
