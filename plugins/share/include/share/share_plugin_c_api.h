#pragma once

// Native plugin: share.

#include "velmo_engine/velmo_engine.h"

#if defined(_WIN32)
#  if defined(SHARE_PLUGIN_BUILDING)
#    define SHARE_PLUGIN_EXPORT __declspec(dllexport)
#  else
#    define SHARE_PLUGIN_EXPORT __declspec(dllimport)
#  endif
#else
#  define SHARE_PLUGIN_EXPORT __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

// The plugin's name, under which the host asks the engine for its registrar.
#define SHARE_PLUGIN_NAME "share"

SHARE_PLUGIN_EXPORT void SharePluginRegisterWithRegistrar(VelmoPluginRegistrarRef registrar);

#ifdef __cplusplus
}
#endif
