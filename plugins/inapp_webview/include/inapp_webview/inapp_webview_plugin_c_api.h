#pragma once

// Native plugin: the in-app web view.

#include "velmo_engine/velmo_engine.h"

#if defined(_WIN32)
#  if defined(INAPP_WEBVIEW_PLUGIN_BUILDING)
#    define INAPP_WEBVIEW_PLUGIN_EXPORT __declspec(dllexport)
#  else
#    define INAPP_WEBVIEW_PLUGIN_EXPORT __declspec(dllimport)
#  endif
#else
#  define INAPP_WEBVIEW_PLUGIN_EXPORT __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

// The plugin's name, under which the host asks the engine for its registrar.
#define INAPP_WEBVIEW_PLUGIN_NAME "inapp_webview"

INAPP_WEBVIEW_PLUGIN_EXPORT void
InappWebviewPluginRegisterWithRegistrar(VelmoPluginRegistrarRef registrar);

#ifdef __cplusplus
}
#endif
