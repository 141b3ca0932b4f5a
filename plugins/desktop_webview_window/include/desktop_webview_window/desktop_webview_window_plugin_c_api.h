#pragma once

// Native plugin: the desktop web-view window.

#include "velmo_engine/velmo_engine.h"

#if defined(_WIN32)
#  if defined(DESKTOP_WEBVIEW_WINDOW_PLUGIN_BUILDING)
#    define DESKTOP_WEBVIEW_WINDOW_PLUGIN_EXPORT __declspec(dllexport)
#  else
#    define DESKTOP_WEBVIEW_WINDOW_PLUGIN_EXPORT __declspec(dllimport)
#  endif
#else
#  define DESKTOP_WEBVIEW_WINDOW_PLUGIN_EXPORT __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

// The plugin's name, under which the host asks the engine for its registrar.
#define DESKTOP_WEBVIEW_WINDOW_PLUGIN_NAME "desktop_webview_window"

DESKTOP_WEBVIEW_WINDOW_PLUGIN_EXPORT void
DesktopWebviewWindowPluginRegisterWithRegistrar(VelmoPluginRegistrarRef registrar);

#ifdef __cplusplus
}
#endif
