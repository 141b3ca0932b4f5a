#pragma once

// Native plugin: the file selector.

#include "velmo_engine/velmo_engine.h"

#if defined(_WIN32)
#  if defined(FILE_SELECTOR_PLUGIN_BUILDING)
#    define FILE_SELECTOR_PLUGIN_EXPORT __declspec(dllexport)
#  else
#    define FILE_SELECTOR_PLUGIN_EXPORT __declspec(dllimport)
#  endif
#else
#  define FILE_SELECTOR_PLUGIN_EXPORT __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

// The plugin's name, under which the host asks the engine for its registrar.
#define FILE_SELECTOR_PLUGIN_NAME "file_selector"

FILE_SELECTOR_PLUGIN_EXPORT void
FileSelectorPluginRegisterWithRegistrar(VelmoPluginRegistrarRef registrar);

#ifdef __cplusplus
}
#endif
