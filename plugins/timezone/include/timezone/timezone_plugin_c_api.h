#pragma once

// Native plugin: the device's time zone.

#include "velmo_engine/velmo_engine.h"

#if defined(_WIN32)
#  if defined(TIMEZONE_PLUGIN_BUILDING)
#    define TIMEZONE_PLUGIN_EXPORT __declspec(dllexport)
#  else
#    define TIMEZONE_PLUGIN_EXPORT __declspec(dllimport)
#  endif
#else
#  define TIMEZONE_PLUGIN_EXPORT __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

// The plugin's name, under which the host asks the engine for its registrar.
#define TIMEZONE_PLUGIN_NAME "timezone"

TIMEZONE_PLUGIN_EXPORT void TimezonePluginRegisterWithRegistrar(VelmoPluginRegistrarRef registrar);

#ifdef __cplusplus
}
#endif
