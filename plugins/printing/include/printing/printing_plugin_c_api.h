#pragma once

// Native plugin: printing.

#include "velmo_engine/velmo_engine.h"

#if defined(_WIN32)
#  if defined(PRINTING_PLUGIN_BUILDING)
#    define PRINTING_PLUGIN_EXPORT __declspec(dllexport)
#  else
#    define PRINTING_PLUGIN_EXPORT __declspec(dllimport)
#  endif
#else
#  define PRINTING_PLUGIN_EXPORT __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

// The plugin's name, under which the host asks the engine for its registrar.
#define PRINTING_PLUGIN_NAME "printing"

PRINTING_PLUGIN_EXPORT void PrintingPluginRegisterWithRegistrar(VelmoPluginRegistrarRef registrar);

#ifdef __cplusplus
}
#endif
