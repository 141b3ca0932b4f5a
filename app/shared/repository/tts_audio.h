#pragma once

// What the text-to-speech repository hands its audio to: the local file cache of pronunciations
// and the progressive audio of a streamed example reading. Until the pronunciation cache and the
// progressive player exist, the defaults run every load uncached and refuse progressive streams.

#include "core/api_client/api_http_client.h"
#include "core/api_client/cancel_token.h"
#include "core/json/json.h"

#include <QString>

#include <functional>
#include <memory>

#include <qcoro/qcorotask.h>

namespace velmo {

// Local audio files of pronunciations, keyed by the request object that identifies one audio.
class TtsAudioCache
{
public:
    using Load = std::function<QCoro::Task<QString>()>;

    virtual ~TtsAudioCache() = default;

    // A fresh cached file's local address, else the address `load` gives (stored when it can
    // be). Errors of `load` pass through.
    virtual QCoro::Task<QString> resolve(json::Object request, Load load) = 0;

    // The key of a request: the SHA-256 hex digest of its compact JSON text in UTF-8.
    static QString keyOf(const json::Object &request);
};

// Runs the load every time and keeps nothing.
class UncachedTtsAudio final : public TtsAudioCache
{
public:
    QCoro::Task<QString> resolve(json::Object request, Load load) override;
};

// An example reading that can start playing while it still arrives.
class ProgressiveTtsAudio
{
public:
    virtual ~ProgressiveTtsAudio() = default;
    // The address the player opens.
    virtual QString url() const = 0;
};

// Makes progressive audios.
class ProgressiveTtsAudioSource
{
public:
    virtual ~ProgressiveTtsAudioSource() = default;

    // Serves the streamed audio (newline-delimited JSON) on an address of its own while it
    // arrives.
    virtual QCoro::Task<std::shared_ptr<ProgressiveTtsAudio>>
    receive(std::unique_ptr<HttpBodyStream> stream, CancelToken cancelToken) = 0;
    // A finished audio that plays `address`.
    virtual std::shared_ptr<ProgressiveTtsAudio> cached(QString address,
                                                        CancelToken cancelToken) = 0;
};

// Plays finished addresses; a streamed reading fails with BadStateException
// "Progressive TTS audio is unavailable".
class UnavailableProgressiveTtsAudio final : public ProgressiveTtsAudioSource
{
public:
    QCoro::Task<std::shared_ptr<ProgressiveTtsAudio>>
    receive(std::unique_ptr<HttpBodyStream> stream, CancelToken cancelToken) override;
    std::shared_ptr<ProgressiveTtsAudio> cached(QString address, CancelToken cancelToken) override;
};

} // namespace velmo
