#pragma once

// Native plugin: the URL launcher.

#include "velmo_engine/velmo_engine.h"

#if defined(_WIN32)
#  if defined(URL_LAUNCHER_PLUGIN_BUILDING)
#    define URL_LAUNCHER_PLUGIN_EXPORT __declspec(dllexport)
#  else
#    define URL_LAUNCHER_PLUGIN_EXPORT __declspec(dllimport)
#  endif
#else
#  define URL_LAUNCHER_PLUGIN_EXPORT __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

// The plugin's name, under which the host asks the engine for its registrar.
#define URL_LAUNCHER_PLUGIN_NAME "url_launcher"

URL_LAUNCHER_PLUGIN_EXPORT void
UrlLauncherPluginRegisterWithRegistrar(VelmoPluginRegistrarRef registrar);

#ifdef __cplusplus
}
#endif
