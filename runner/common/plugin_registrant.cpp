#include "common/plugin_registrant.h"

#include "audio_playback/audio_playback_plugin_c_api.h"
#include "audio_recorder/audio_recorder_plugin_c_api.h"
#include "connectivity/connectivity_plugin_c_api.h"
#include "desktop_webview_window/desktop_webview_window_plugin_c_api.h"
#include "ffmpeg_audio/ffmpeg_audio_plugin_c_api.h"
#include "file_selector/file_selector_plugin_c_api.h"
#include "gallery_saver/gallery_saver_plugin_c_api.h"
#include "inapp_webview/inapp_webview_plugin_c_api.h"
#include "printing/printing_plugin_c_api.h"
#include "screen_info/screen_info_plugin_c_api.h"
#include "share/share_plugin_c_api.h"
#include "speech_evaluation/speech_evaluation_plugin_c_api.h"
#include "timezone/timezone_plugin_c_api.h"
#include "url_launcher/url_launcher_plugin_c_api.h"
#include "video_output/video_output_plugin_c_api.h"
#include "video_player_libs/video_player_libs_plugin_c_api.h"
#include "volume_control/volume_control_plugin_c_api.h"
#include "window_manager/window_manager_plugin_c_api.h"
#include "window_to_front/window_to_front_plugin_c_api.h"

namespace velmo::runner {

void RegisterAllPlugins(VelmoEngineRef engine)
{
    ConnectivityPluginRegisterWithRegistrar(
        VelmoEngineGetRegistrarForPlugin(engine, CONNECTIVITY_PLUGIN_NAME));
    DesktopWebviewWindowPluginRegisterWithRegistrar(
        VelmoEngineGetRegistrarForPlugin(engine, DESKTOP_WEBVIEW_WINDOW_PLUGIN_NAME));
    FfmpegAudioPluginRegisterWithRegistrar(
        VelmoEngineGetRegistrarForPlugin(engine, FFMPEG_AUDIO_PLUGIN_NAME));
    FileSelectorPluginRegisterWithRegistrar(
        VelmoEngineGetRegistrarForPlugin(engine, FILE_SELECTOR_PLUGIN_NAME));
    InappWebviewPluginRegisterWithRegistrar(
        VelmoEngineGetRegistrarForPlugin(engine, INAPP_WEBVIEW_PLUGIN_NAME));
    SpeechEvaluationPluginRegisterWithRegistrar(
        VelmoEngineGetRegistrarForPlugin(engine, SPEECH_EVALUATION_PLUGIN_NAME));
    TimezonePluginRegisterWithRegistrar(
        VelmoEngineGetRegistrarForPlugin(engine, TIMEZONE_PLUGIN_NAME));
    GallerySaverPluginRegisterWithRegistrar(
        VelmoEngineGetRegistrarForPlugin(engine, GALLERY_SAVER_PLUGIN_NAME));
    AudioPlaybackPluginRegisterWithRegistrar(
        VelmoEngineGetRegistrarForPlugin(engine, AUDIO_PLAYBACK_PLUGIN_NAME));
    VideoPlayerLibsPluginRegisterWithRegistrar(
        VelmoEngineGetRegistrarForPlugin(engine, VIDEO_PLAYER_LIBS_PLUGIN_NAME));
    VideoOutputPluginRegisterWithRegistrar(
        VelmoEngineGetRegistrarForPlugin(engine, VIDEO_OUTPUT_PLUGIN_NAME));
    PrintingPluginRegisterWithRegistrar(
        VelmoEngineGetRegistrarForPlugin(engine, PRINTING_PLUGIN_NAME));
    AudioRecorderPluginRegisterWithRegistrar(
        VelmoEngineGetRegistrarForPlugin(engine, AUDIO_RECORDER_PLUGIN_NAME));
    ScreenInfoPluginRegisterWithRegistrar(
        VelmoEngineGetRegistrarForPlugin(engine, SCREEN_INFO_PLUGIN_NAME));
    SharePluginRegisterWithRegistrar(VelmoEngineGetRegistrarForPlugin(engine, SHARE_PLUGIN_NAME));
    UrlLauncherPluginRegisterWithRegistrar(
        VelmoEngineGetRegistrarForPlugin(engine, URL_LAUNCHER_PLUGIN_NAME));
    VolumeControlPluginRegisterWithRegistrar(
        VelmoEngineGetRegistrarForPlugin(engine, VOLUME_CONTROL_PLUGIN_NAME));
    WindowManagerPluginRegisterWithRegistrar(
        VelmoEngineGetRegistrarForPlugin(engine, WINDOW_MANAGER_PLUGIN_NAME));
    WindowToFrontPluginRegisterWithRegistrar(
        VelmoEngineGetRegistrarForPlugin(engine, WINDOW_TO_FRONT_PLUGIN_NAME));
}

} // namespace velmo::runner
