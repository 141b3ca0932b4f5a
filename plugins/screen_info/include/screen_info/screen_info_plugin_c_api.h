#pragma once

// Native plugin: screen information: displays and cursor position.

#include "velmo_engine/velmo_engine.h"

#if defined(_WIN32)
#  if defined(SCREEN_INFO_PLUGIN_BUILDING)
#    define SCREEN_INFO_PLUGIN_EXPORT __declspec(dllexport)
#  else
#    define SCREEN_INFO_PLUGIN_EXPORT __declspec(dllimport)
#  endif
#else
#  define SCREEN_INFO_PLUGIN_EXPORT __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

// The plugin's name, under which the host asks the engine for its registrar.
#define SCREEN_INFO_PLUGIN_NAME "screen_info"

SCREEN_INFO_PLUGIN_EXPORT void
ScreenInfoPluginRegisterWithRegistrar(VelmoPluginRegistrarRef registrar);

#ifdef __cplusplus
}
#endif
