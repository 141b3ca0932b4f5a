#include "features/hooks/media_source_fallback_hook.h"

namespace velmo {

MediaSourceFallbackHook::MediaSourceFallbackHook(QObject &owner, MediaSourceFallbackFactory factory)
    : QObject(&owner)
    , m_factory(std::move(factory))
{}

MediaSourceFallbackHook::~MediaSourceFallbackHook() = default;

void MediaSourceFallbackHook::use(const MediaSourceFallbackInputs &inputs)
{
    bool reset = false;
    if (!m_keys || *m_keys != inputs.keys) {
        m_keys = inputs.keys;
        m_tracker = m_factory ? m_factory() : nullptr;
        reset = m_path != inputs.initialPath || m_isVideo != inputs.initialIsVideo ||
                m_headers != inputs.initialHeaders;
        m_path = inputs.initialPath;
        m_isVideo = inputs.initialIsVideo;
        m_headers = inputs.initialHeaders;
    }

    Watch watch;
    watch.adapter = inputs.adapter;
    watch.tracker = m_tracker.get();
    if (inputs.transcript) {
        watch.transcriptId = inputs.transcript->id;
        if (inputs.transcript->media)
            watch.opus = inputs.transcript->media->opus;
    }
    m_transcript = inputs.transcript;
    if (m_watch != watch) {
        m_watch = watch;
        m_errors.cancel();
        m_generation.next();
        m_asking = false;
        if (inputs.adapter) {
            m_capturedPath = m_path;
            m_capturedHeaders = m_headers;
            m_errors =
                inputs.adapter->stream().error.listen([this](const std::optional<QString> &error) {
                    if (error)
                        handleError(*error);
                });
            if (const std::optional<QString> current = inputs.adapter->currentError())
                handleError(*current);
        }
    }
    if (reset)
        Q_EMIT changed();
}

void MediaSourceFallbackHook::handleError(const QString &error)
{
    if (m_path != m_capturedPath || m_asking || !m_tracker)
        return;
    m_asking = true;
    askNext(error);
}

QCoro::Task<void> MediaSourceFallbackHook::askNext(QString error)
{
    const LifetimeToken alive = m_lifetime.token().with(m_generation.current());
    const QString captured = m_capturedPath;
    const std::shared_ptr<MediaSourceFallbackTracker> tracker = m_tracker;
    const std::optional<MediaPlaybackSource> next =
        co_await tracker->next(m_capturedHeaders, captured, std::move(error), m_transcript);
    if (!alive)
        co_return;
    m_asking = false;
    if (!next || m_path != captured)
        co_return;
    m_headers = next->headers;
    m_path = next->url;
    m_isVideo = next->isVideo;
    Q_EMIT changed();
}

} // namespace velmo
