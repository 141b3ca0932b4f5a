#pragma once

// Native plugin: bringing the window to the front.

#include "velmo_engine/velmo_engine.h"

#if defined(_WIN32)
#  if defined(WINDOW_TO_FRONT_PLUGIN_BUILDING)
#    define WINDOW_TO_FRONT_PLUGIN_EXPORT __declspec(dllexport)
#  else
#    define WINDOW_TO_FRONT_PLUGIN_EXPORT __declspec(dllimport)
#  endif
#else
#  define WINDOW_TO_FRONT_PLUGIN_EXPORT __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

// The plugin's name, under which the host asks the engine for its registrar.
#define WINDOW_TO_FRONT_PLUGIN_NAME "window_to_front"

WINDOW_TO_FRONT_PLUGIN_EXPORT void
WindowToFrontPluginRegisterWithRegistrar(VelmoPluginRegistrarRef registrar);

#ifdef __cplusplus
}
#endif
