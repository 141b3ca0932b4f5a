#pragma once

// Native plugin: audio recording.

#include "velmo_engine/velmo_engine.h"

#if defined(_WIN32)
#  if defined(AUDIO_RECORDER_PLUGIN_BUILDING)
#    define AUDIO_RECORDER_PLUGIN_EXPORT __declspec(dllexport)
#  else
#    define AUDIO_RECORDER_PLUGIN_EXPORT __declspec(dllimport)
#  endif
#else
#  define AUDIO_RECORDER_PLUGIN_EXPORT __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

// The plugin's name, under which the host asks the engine for its registrar.
#define AUDIO_RECORDER_PLUGIN_NAME "audio_recorder"

AUDIO_RECORDER_PLUGIN_EXPORT void
AudioRecorderPluginRegisterWithRegistrar(VelmoPluginRegistrarRef registrar);

#ifdef __cplusplus
}
#endif
