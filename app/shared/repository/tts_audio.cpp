#include "shared/repository/tts_audio.h"

#include "core/api_client/api_exceptions.h"

#include <QCryptographicHash>

namespace velmo {

namespace tts_audio_detail {

class FinishedTtsAudio final : public ProgressiveTtsAudio
{
public:
    explicit FinishedTtsAudio(QString url)
        : m_url(std::move(url))
    {}
    QString url() const override { return m_url; }

private:
    QString m_url;
};

} // namespace tts_audio_detail

QString TtsAudioCache::keyOf(const json::Object &request)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(json::toText(json::Value(request)), QCryptographicHash::Sha256)
            .toHex());
}

QCoro::Task<QString> UncachedTtsAudio::resolve(json::Object request, Load load)
{
    Q_UNUSED(request);
    co_return co_await load();
}

QCoro::Task<std::shared_ptr<ProgressiveTtsAudio>>
UnavailableProgressiveTtsAudio::receive(std::unique_ptr<HttpBodyStream> stream,
                                        CancelToken cancelToken)
{
    Q_UNUSED(cancelToken);
    stream->cancel();
    throw BadStateException(QStringLiteral("Progressive TTS audio is unavailable"));
    co_return std::shared_ptr<ProgressiveTtsAudio>();
}

std::shared_ptr<ProgressiveTtsAudio> UnavailableProgressiveTtsAudio::cached(QString address,
                                                                            CancelToken cancelToken)
{
    Q_UNUSED(cancelToken);
    return std::make_shared<tts_audio_detail::FinishedTtsAudio>(std::move(address));
}

} // namespace velmo
