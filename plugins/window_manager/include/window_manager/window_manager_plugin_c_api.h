#pragma once

// Native plugin: the window manager.

#include "velmo_engine/velmo_engine.h"

#if defined(_WIN32)
#  if defined(WINDOW_MANAGER_PLUGIN_BUILDING)
#    define WINDOW_MANAGER_PLUGIN_EXPORT __declspec(dllexport)
#  else
#    define WINDOW_MANAGER_PLUGIN_EXPORT __declspec(dllimport)
#  endif
#else
#  define WINDOW_MANAGER_PLUGIN_EXPORT __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

// The plugin's name, under which the host asks the engine for its registrar.
#define WINDOW_MANAGER_PLUGIN_NAME "window_manager"

WINDOW_MANAGER_PLUGIN_EXPORT void
WindowManagerPluginRegisterWithRegistrar(VelmoPluginRegistrarRef registrar);

#ifdef __cplusplus
}
#endif
