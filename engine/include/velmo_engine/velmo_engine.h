#pragma once

// The UI engine's C interface for host programs and native plugins.
//
// The host builds a project (the asset folder and the entry-point arguments), asks for a view
// controller of a given size, places the view's native window into its own window and forwards
// its top-level window messages. Plugins receive a registrar by name. The interface carries no
// toolkit types, so the Windows host compiles against it without the toolkit's headers.

#include <stddef.h>
#include <stdint.h>

#if defined(_WIN32)
#  if defined(VELMO_ENGINE_BUILDING)
#    define VELMO_ENGINE_EXPORT __declspec(dllexport)
#  else
#    define VELMO_ENGINE_EXPORT __declspec(dllimport)
#  endif
#else
#  define VELMO_ENGINE_EXPORT __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef struct VelmoEngineProject_ *VelmoEngineProjectRef;
typedef struct VelmoViewController_ *VelmoViewControllerRef;
typedef struct VelmoEngine_ *VelmoEngineRef;
typedef struct VelmoView_ *VelmoViewRef;
typedef struct VelmoPluginRegistrar_ *VelmoPluginRegistrarRef;

// Project description. Paths are UTF-8; a relative path is resolved against the folder of the
// running executable.
typedef struct
{
    size_t structSize;
    const char *assetsPath;     // the asset folder, "data"
    const char *icuDataPath;    // the ICU data file inside the asset folder
    const char *aotLibraryPath; // the application library inside the asset folder
    int entrypointArgc;         // entry-point arguments, UTF-8
    const char **entrypointArgv;
} VelmoEngineProperties;

// Creates a view controller, its engine and its view. Returns null when the engine cannot be
// started; the caller owns the controller.
VELMO_ENGINE_EXPORT VelmoViewControllerRef
VelmoViewControllerCreate(int width, int height, const VelmoEngineProperties *properties);
// Releases the controller; this shuts down its engine and destroys its view.
VELMO_ENGINE_EXPORT void VelmoViewControllerDestroy(VelmoViewControllerRef controller);
// The controller's engine and view; null when either could not be created.
VELMO_ENGINE_EXPORT VelmoEngineRef VelmoViewControllerGetEngine(VelmoViewControllerRef controller);
VELMO_ENGINE_EXPORT VelmoViewRef VelmoViewControllerGetView(VelmoViewControllerRef controller);

// The native window of the view: an HWND on Windows, the view's widget elsewhere.
VELMO_ENGINE_EXPORT void *VelmoViewGetNativeWindow(VelmoViewRef view);

// Offers a top-level window message to the engine. Returns true and sets *result when the engine
// handled it; the host then returns that result and does nothing else with the message.
VELMO_ENGINE_EXPORT bool VelmoEngineProcessExternalWindowMessage(VelmoEngineRef engine,
                                                                 void *window, unsigned int message,
                                                                 uintptr_t wparam, intptr_t lparam,
                                                                 intptr_t *result);
// Asks the engine to reload the system fonts after one was installed or removed.
VELMO_ENGINE_EXPORT void VelmoEngineReloadSystemFonts(VelmoEngineRef engine);
// The registrar of the plugin with this name; the engine owns it for its whole life.
VELMO_ENGINE_EXPORT VelmoPluginRegistrarRef
VelmoEngineGetRegistrarForPlugin(VelmoEngineRef engine, const char *pluginName);
// The DPI of a monitor (an HMONITOR on Windows, a screen elsewhere; null means the primary one).
VELMO_ENGINE_EXPORT unsigned int VelmoDesktopGetDpiForMonitor(void *monitor);
// Resynchronises the engine's own output streams after the host reopened them on a console.
VELMO_ENGINE_EXPORT void VelmoDesktopResyncOutputStreams(void);

#ifdef __cplusplus
} // extern "C"
#endif
