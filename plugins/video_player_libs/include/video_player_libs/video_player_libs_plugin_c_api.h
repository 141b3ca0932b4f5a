#pragma once

// Native plugin: the video playback libraries.

#include "velmo_engine/velmo_engine.h"

#if defined(_WIN32)
#  if defined(VIDEO_PLAYER_LIBS_PLUGIN_BUILDING)
#    define VIDEO_PLAYER_LIBS_PLUGIN_EXPORT __declspec(dllexport)
#  else
#    define VIDEO_PLAYER_LIBS_PLUGIN_EXPORT __declspec(dllimport)
#  endif
#else
#  define VIDEO_PLAYER_LIBS_PLUGIN_EXPORT __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

// The plugin's name, under which the host asks the engine for its registrar.
#define VIDEO_PLAYER_LIBS_PLUGIN_NAME "video_player_libs"

VIDEO_PLAYER_LIBS_PLUGIN_EXPORT void
VideoPlayerLibsPluginRegisterWithRegistrar(VelmoPluginRegistrarRef registrar);

#ifdef __cplusplus
}
#endif
