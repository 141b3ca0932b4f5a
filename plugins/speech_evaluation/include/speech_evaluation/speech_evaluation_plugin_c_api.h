#pragma once

// Native plugin: the speech-evaluation plugin.

#include "velmo_engine/velmo_engine.h"

#if defined(_WIN32)
#  if defined(SPEECH_EVALUATION_PLUGIN_BUILDING)
#    define SPEECH_EVALUATION_PLUGIN_EXPORT __declspec(dllexport)
#  else
#    define SPEECH_EVALUATION_PLUGIN_EXPORT __declspec(dllimport)
#  endif
#else
#  define SPEECH_EVALUATION_PLUGIN_EXPORT __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

// The plugin's name, under which the host asks the engine for its registrar.
#define SPEECH_EVALUATION_PLUGIN_NAME "speech_evaluation"

SPEECH_EVALUATION_PLUGIN_EXPORT void
SpeechEvaluationPluginRegisterWithRegistrar(VelmoPluginRegistrarRef registrar);

#ifdef __cplusplus
}
#endif
