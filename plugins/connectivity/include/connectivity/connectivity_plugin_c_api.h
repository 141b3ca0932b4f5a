#pragma once

// Native plugin: connectivity monitoring.

#include "velmo_engine/velmo_engine.h"

#if defined(_WIN32)
#  if defined(CONNECTIVITY_PLUGIN_BUILDING)
#    define CONNECTIVITY_PLUGIN_EXPORT __declspec(dllexport)
#  else
#    define CONNECTIVITY_PLUGIN_EXPORT __declspec(dllimport)
#  endif
#else
#  define CONNECTIVITY_PLUGIN_EXPORT __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

// The plugin's name, under which the host asks the engine for its registrar.
#define CONNECTIVITY_PLUGIN_NAME "connectivity"

CONNECTIVITY_PLUGIN_EXPORT void
ConnectivityPluginRegisterWithRegistrar(VelmoPluginRegistrarRef registrar);

#ifdef __cplusplus
}
#endif
