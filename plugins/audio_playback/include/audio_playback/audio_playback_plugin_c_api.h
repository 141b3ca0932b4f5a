#pragma once

// Native plugin: audio playback.

#include "velmo_engine/velmo_engine.h"

#if defined(_WIN32)
#  if defined(AUDIO_PLAYBACK_PLUGIN_BUILDING)
#    define AUDIO_PLAYBACK_PLUGIN_EXPORT __declspec(dllexport)
#  else
#    define AUDIO_PLAYBACK_PLUGIN_EXPORT __declspec(dllimport)
#  endif
#else
#  define AUDIO_PLAYBACK_PLUGIN_EXPORT __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

// The plugin's name, under which the host asks the engine for its registrar.
#define AUDIO_PLAYBACK_PLUGIN_NAME "audio_playback"

AUDIO_PLAYBACK_PLUGIN_EXPORT void
AudioPlaybackPluginRegisterWithRegistrar(VelmoPluginRegistrarRef registrar);

#ifdef __cplusplus
}
#endif
