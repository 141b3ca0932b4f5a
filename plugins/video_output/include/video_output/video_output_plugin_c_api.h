#pragma once

// Native plugin: video output.

#include "velmo_engine/velmo_engine.h"

#if defined(_WIN32)
#  if defined(VIDEO_OUTPUT_PLUGIN_BUILDING)
#    define VIDEO_OUTPUT_PLUGIN_EXPORT __declspec(dllexport)
#  else
#    define VIDEO_OUTPUT_PLUGIN_EXPORT __declspec(dllimport)
#  endif
#else
#  define VIDEO_OUTPUT_PLUGIN_EXPORT __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

// The plugin's name, under which the host asks the engine for its registrar.
#define VIDEO_OUTPUT_PLUGIN_NAME "video_output"

VIDEO_OUTPUT_PLUGIN_EXPORT void
VideoOutputPluginRegisterWithRegistrar(VelmoPluginRegistrarRef registrar);

#ifdef __cplusplus
}
#endif
