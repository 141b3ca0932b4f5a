#pragma once

// Native plugin: saving images and videos to the picture gallery.

#include "velmo_engine/velmo_engine.h"

#if defined(_WIN32)
#  if defined(GALLERY_SAVER_PLUGIN_BUILDING)
#    define GALLERY_SAVER_PLUGIN_EXPORT __declspec(dllexport)
#  else
#    define GALLERY_SAVER_PLUGIN_EXPORT __declspec(dllimport)
#  endif
#else
#  define GALLERY_SAVER_PLUGIN_EXPORT __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

// The plugin's name, under which the host asks the engine for its registrar.
#define GALLERY_SAVER_PLUGIN_NAME "gallery_saver"

GALLERY_SAVER_PLUGIN_EXPORT void
GallerySaverPluginRegisterWithRegistrar(VelmoPluginRegistrarRef registrar);

#ifdef __cplusplus
}
#endif
