#include "shared/repository/tts_repository.h"

#include "core/config/constant.h"
#include "shared/models/data_format_exception.h"
#include "shared/repository/repository_parse.h"

#include <QStringDecoder>

namespace velmo {

namespace tts_repository_detail {

const QString kUnsupportedCode = QStringLiteral("TTS_LANGUAGE_UNSUPPORTED");

std::optional<QString> trimmedOrNothing(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    QString trimmed = text->trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

[[noreturn]] void throwTtsFailure(const ApiFailure &failure, const QString &text)
{
    const QString message =
        failure.message.isEmpty() ? QStringLiteral("获取 TTS 音频失败 ") + text : failure.message;
    const std::optional<QString> language = unsupportedTtsLanguageCodeFromFailureCode(failure.code);
    if (failure.code == kUnsupportedCode || language)
        throw TtsUnsupportedLanguageException(language);
    throw PlainException(message);
}

QString decodeUtf8Strictly(const QByteArray &body)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(body);
    if (decoder.hasError())
        throw DataFormatException(QStringLiteral("Invalid example TTS response"));
    return text;
}

QString readAddress(const json::Value &data)
{
    return json::FromJson<QString>::read(data, "data");
}

bool isNdjson(const HttpBodyStream &stream)
{
    const std::optional<QByteArray> type = stream.headers().value("content-type");
    return type && type->startsWith("application/x-ndjson");
}

} // namespace tts_repository_detail

using namespace tts_repository_detail;

TtsUnsupportedLanguageException::TtsUnsupportedLanguageException(
    std::optional<QString> languageCode)
    : m_languageCode(std::move(languageCode))
    , m_what(toString().toUtf8())
{}

QString TtsUnsupportedLanguageException::toString() const
{
    return QStringLiteral("TTS language is unsupported: ") +
           m_languageCode.value_or(QStringLiteral("null"));
}

json::Object buildTtsRequestBody(const QString &text, const std::optional<QString> &language,
                                 std::optional<qint64> transcriptId,
                                 const std::optional<QString> &accent,
                                 const std::optional<QString> &pronunciation,
                                 bool standardPronunciation)
{
    json::ObjectWriter body;
    body.set("text", text)
        .setIfPresent("transcriptId", transcriptId)
        .setIfPresent("accent", accent)
        .setIfPresent("language", trimmedOrNothing(language))
        .setIfPresent("pronunciation", trimmedOrNothing(pronunciation));
    if (standardPronunciation)
        body.set("purpose", QStringLiteral("pronunciation"));
    return body.take();
}

std::optional<QString> unsupportedTtsLanguageCodeFromFailureCode(const std::optional<QString> &code)
{
    const QString prefix = kUnsupportedCode + QLatin1Char(':');
    if (!code || !code->startsWith(prefix))
        return std::nullopt;
    return code->mid(prefix.size());
}

TtsRepository::TtsRepository(ApiClient &client, const SessionStorage &sessions,
                             std::shared_ptr<TtsAudioCache> cache,
                             std::shared_ptr<ProgressiveTtsAudioSource> progressive)
    : Repository(QStringLiteral("/tts"), client)
    , m_sessions(&sessions)
    , m_cache(std::move(cache))
    , m_progressive(progressive ? std::move(progressive)
                                : std::make_shared<UnavailableProgressiveTtsAudio>())
{}

std::shared_ptr<TtsAudioCache> TtsRepository::audioCache()
{
    if (!m_cache)
        m_cache = std::make_shared<UncachedTtsAudio>();
    return m_cache;
}

QCoro::Task<QString> TtsRepository::getTtsAudio(QString text, std::optional<QString> accent,
                                                std::optional<QString> pronunciation,
                                                bool standardPronunciation,
                                                std::optional<qint64> transcriptId,
                                                std::optional<QString> language) const
{
    PostOptions options;
    options.data = repository_parse::jsonBody(buildTtsRequestBody(
        text, language, transcriptId, accent, pronunciation, standardPronunciation));
    const ApiResult<QString> result =
        co_await client().post<QString>(path(), &readAddress, std::move(options));
    if (const ApiFailure *failure = result.failureValue())
        throwTtsFailure(*failure, text);
    co_return result.data();
}

json::Object TtsRepository::cacheRequest(const QString &apiUrl, const Session &session,
                                         const PlaybackRequest &request)
{
    json::Object voices;
    if (request.voices) {
        for (auto it = request.voices->cbegin(); it != request.voices->cend(); ++it)
            voices[json::fromQString(it.key())] =
                it.value() ? json::Value(json::fromQString(*it.value())) : json::Value(nullptr);
    }
    json::ObjectWriter out;
    out.set("version", qint64(1))
        .set("api", apiUrl)
        .set("session", session.id)
        .set("user", session.userId)
        .set("request", buildTtsRequestBody(request.text.trimmed(), request.language,
                                            request.transcriptId, request.accent,
                                            request.pronunciation, request.standardPronunciation))
        .set("voices", voices);
    return out.take();
}

QCoro::Task<QString> TtsRepository::loadPlayable(const TtsRepository *self, PlaybackRequest request)
{
    const QString address = co_await self->getTtsAudio(
        request.text, request.accent, request.pronunciation, request.standardPronunciation,
        request.transcriptId, request.language);
    if (address.isEmpty())
        co_return address;
    co_return getAudioUrl(address);
}

QCoro::Task<QString> TtsRepository::getPlaybackAudio(PlaybackRequest request)
{
    const TtsAudioCache::Load load = [self = this, request] { return loadPlayable(self, request); };
    const bool cacheable =
        !request.bypassCache && (request.standardPronunciation || request.accent.has_value()) &&
        request.voices.has_value() && request.text.size() <= kMaxCachedTextLength;
    if (cacheable && m_sessions->hasValidSession()) {
        if (const std::optional<Session> session = m_sessions->getSession()) {
            const std::shared_ptr<TtsAudioCache> cache = audioCache();
            co_return co_await cache->resolve(cacheRequest(Constant::apiUrl(), *session, request),
                                              load);
        }
    }
    co_return co_await load();
}

QString TtsRepository::exampleAddress(const QString &url, const QString &cdnBase)
{
    if (url.startsWith(QLatin1String("http")))
        return url;
    if (url.startsWith(QLatin1Char('/')))
        return cdnBase + url;
    return cdnBase + QLatin1Char('/') + url;
}

QCoro::Task<std::shared_ptr<ProgressiveTtsAudio>>
TtsRepository::openExampleAudio(QString text, CancelToken cancelToken, QString requestId,
                                std::optional<QString> language,
                                std::optional<qint64> transcriptId) const
{
    json::Object body = buildTtsRequestBody(text, language, transcriptId);
    body["requestId"] = json::fromQString(requestId);

    HttpRequest request;
    request.method = "POST";
    request.path = path(u"/example-stream");
    request.body = repository_parse::jsonBody(std::move(body));
    request.receiveTimeout = kExampleReceiveTimeout;
    request.disableRetry = true;
    request.cancelToken = cancelToken;
    request.validateStatus = [](int status) { return status <= 599; };

    const std::shared_ptr<ProgressiveTtsAudioSource> progressive = m_progressive;
    std::unique_ptr<HttpBodyStream> stream =
        co_await client().httpClient().open(std::move(request));
    const int status = stream->statusCode();
    if (status == 200 && isNdjson(*stream))
        co_return co_await progressive->receive(std::move(stream), cancelToken);

    const QString answer = decodeUtf8Strictly(co_await stream->readAll());
    if (status == 404)
        co_return std::shared_ptr<ProgressiveTtsAudio>();
    if (status != 200)
        throw BadStateException(QStringLiteral("Example TTS request failed (") +
                                QString::number(status) + QLatin1Char(')'));

    const QString invalid = QStringLiteral("Invalid example TTS response");
    json::Value decoded;
    try {
        decoded = json::parse(answer.toUtf8());
    } catch (const std::exception &) {
        throw DataFormatException(invalid);
    }
    const json::Value *data =
        decoded.is_object() ? decoded.get_object().if_contains("data") : nullptr;
    if (!data || !data->is_object())
        throw DataFormatException(invalid);
    const json::Object &fields = data->get_object();
    const json::Value *type = fields.if_contains("type");
    if (type && type->is_string() && type->get_string() == "legacy")
        co_return std::shared_ptr<ProgressiveTtsAudio>();
    if (type && type->is_string() && type->get_string() == "cached") {
        const json::Value *url = fields.if_contains("url");
        if (!url || !url->is_string())
            throw DataFormatException(invalid);
        co_return progressive->cached(
            exampleAddress(json::toQString(url->get_string()), Constant::cdnUrl()), cancelToken);
    }
    throw DataFormatException(invalid);
}

} // namespace velmo
