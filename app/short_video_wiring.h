#pragma once

// The device-side short-video extraction of the run: the import runner on the application's
// clock, the HTTP client of each device attempt (shortVideoImportDio) and the Douyin, TikTok and
// Xiaohongshu services with their shared state. The application root makes one and hands its
// parts to the transcript and content-source repositories.

#include "core/api_client/web_http_client.h"
#include "core/time/clock.h"
#include "shared/models/link_import/douyin_mix_import.h"
#include "shared/repository/douyin_import_service.h"
#include "shared/repository/short_video_extraction.h"
#include "shared/services/analytics/posthog_service.h"
#include "shared/services/tiktok_import_service.h"
#include "shared/services/xiaohongshu_import_service.h"

#include <memory>

namespace velmo {

class PreferencesStore;

class ShortVideoWiring
{
public:
    // `clientBase` gives the clients' settings beyond their time-outs (in tests, the host map).
    // `preferences` keeps TikTok's durable cookies across runs; `capture` records the
    // Xiaohongshu failure events. Both may be absent.
    explicit ShortVideoWiring(Clock &clock, WebHttpClientSettings clientBase = {},
                              DouyinHosts hosts = {}, PreferencesStore *preferences = nullptr,
                              ProductEventCapture capture = {});
    ~ShortVideoWiring();
    ShortVideoWiring(const ShortVideoWiring &) = delete;
    ShortVideoWiring &operator=(const ShortVideoWiring &) = delete;

    ShortVideoExtraction &extraction() { return *m_extraction; }
    DouyinImportContext &douyin() { return m_douyin; }
    TikTokImportContext &tikTok() { return m_tikTok; }
    XiaohongshuImportContext &xiaohongshu() { return m_xiaohongshu; }
    const std::shared_ptr<DouyinMixImportSource> &douyinMixSource() const { return m_mixSource; }

private:
    DouyinImportContext m_douyin;
    TikTokImportContext m_tikTok;
    XiaohongshuImportContext m_xiaohongshu;
    std::unique_ptr<ShortVideoExtraction> m_extraction;
    std::shared_ptr<DouyinMixImportSource> m_mixSource;
};

} // namespace velmo
