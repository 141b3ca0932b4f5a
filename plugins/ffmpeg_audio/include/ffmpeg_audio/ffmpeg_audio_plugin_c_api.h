#pragma once

// Native plugin: the ffmpeg plugin, audio build.

#include "velmo_engine/velmo_engine.h"

#if defined(_WIN32)
#  if defined(FFMPEG_AUDIO_PLUGIN_BUILDING)
#    define FFMPEG_AUDIO_PLUGIN_EXPORT __declspec(dllexport)
#  else
#    define FFMPEG_AUDIO_PLUGIN_EXPORT __declspec(dllimport)
#  endif
#else
#  define FFMPEG_AUDIO_PLUGIN_EXPORT __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

// The plugin's name, under which the host asks the engine for its registrar.
#define FFMPEG_AUDIO_PLUGIN_NAME "ffmpeg_audio"

FFMPEG_AUDIO_PLUGIN_EXPORT void
FfmpegAudioPluginRegisterWithRegistrar(VelmoPluginRegistrarRef registrar);

#ifdef __cplusplus
}
#endif
