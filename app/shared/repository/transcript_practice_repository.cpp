#include "shared/repository/transcript_practice_repository.h"

#include "core/json/json_writer.h"
#include "shared/exception/speech_evaluation_uncertain_exception.h"
#include "shared/repository/repository_log.h"
#include "shared/repository/repository_parse.h"

#include <QStringList>

#include <algorithm>

namespace velmo {

// Outside an anonymous namespace: coroutine frames may not hold types of one.
namespace transcript_practice_detail {

const QString &uncertainMessage()
{
    static const QString message = QStringLiteral("speech_evaluation_uncertain");
    return message;
}

const QString &noValidFragmentMessage()
{
    static const QString message = QStringLiteral("paraformer:SUCCESS_WITH_NO_VALID_FRAGMENT");
    return message;
}

bool isUncertain(const QString &message)
{
    return message == uncertainMessage() || message == noValidFragmentMessage();
}

// An error answer whose JSON object body says the scoring is uncertain.
bool isUncertainAnswer(const TransportError &error)
{
    if (!error.hasAnswer())
        return false;
    try {
        const json::Value body = json::parse(error.responseBody);
        if (!body.is_object())
            return false;
        const json::Value *message = body.get_object().if_contains("message");
        return message && message->is_string() &&
               isUncertain(json::toQString(message->get_string()));
    } catch (const std::exception &) {
        return false;
    }
}

bool signatureIsFresh(const TranscriptPracticeRepository::SignatureCache &cache,
                      const QString &language, const std::optional<Session> &startSession)
{
    if (!cache.entry || cache.serverClock->needsRecalibration() || !startSession ||
        !cache.sessions->hasValidSession())
        return false;
    const TranscriptPracticeRepository::SignatureCache::Entry &entry = *cache.entry;
    if (entry.sessionToken != startSession->sessionToken || entry.language != language)
        return false;
    const qint64 age = entry.signedAt.msecsTo(cache.serverClock->now());
    return age >= 0 && age < TranscriptPracticeRepository::kSignatureLifetime.count();
}

// The text of the answer's data member, trimmed; a missing or null member gives "".
ApiParse<QString> trimmedText(const char *key)
{
    return [key](const json::Value &data) {
        return json::ObjectReader(data, "data")
            .optional<QString>(key)
            .value_or(QString())
            .trimmed();
    };
}

QList<std::optional<PracticeProgress>> progressList(const json::Value &data)
{
    if (!data.is_array())
        json::throwTypeError("data", "list", data);
    QList<std::optional<PracticeProgress>> progress;
    progress.reserve(static_cast<qsizetype>(data.get_array().size()));
    for (const json::Value &element : data.get_array()) {
        if (element.is_null())
            progress.append(std::nullopt);
        else
            progress.append(PracticeProgress::fromJson(element));
    }
    return progress;
}

QString joinedIds(const QList<qint64> &ids)
{
    QStringList texts;
    texts.reserve(ids.size());
    for (const qint64 id : ids)
        texts.append(QString::number(id));
    return texts.join(u',');
}

json::Object linkWord(const LiaisonWord &word)
{
    json::ObjectWriter out;
    out.set("word", word.word).set("index", word.index);
    return out.take();
}

template<typename Link>
json::Array linkArray(const QList<Link> &links)
{
    json::Array array;
    for (const Link &link : links) {
        json::ObjectWriter out;
        out.set("first", linkWord(link.first))
            .set("second", linkWord(link.second))
            .set("firstPhoneme", link.firstPhoneme)
            .set("secondPhoneme", link.secondPhoneme)
            .set("linkableType", link.linkableType);
        array.emplace_back(out.take());
    }
    return array;
}

json::Object phonemeObject(const Phoneme &phoneme)
{
    json::ObjectWriter out;
    out.set("phoneme", phoneme.phoneme)
        .set("alpha", phoneme.alpha)
        .set("pronunciation", phoneme.pronunciation)
        .setIfPresent("tone", phoneme.tone);
    return out.take();
}

json::Object phonicObject(const Phonic &phonic)
{
    json::ObjectWriter out;
    out.set("spell", phonic.spell).set("phoneme", phonic.phoneme).set("overall", phonic.overall);
    return out.take();
}

json::Object stressObject(const StressInfo &stress)
{
    json::ObjectWriter out;
    out.set("phonetic", stress.phonetic)
        .set("spell", stress.spell)
        .set("stress", stress.stress)
        .set("refStress", stress.refStress)
        .set("overall", stress.overall);
    return out.take();
}

template<typename T, typename Write>
json::Array objectArray(const QList<T> &values, Write write)
{
    json::Array array;
    for (const T &value : values)
        array.emplace_back(write(value));
    return array;
}

json::Object wordObject(const WordScore &word)
{
    json::ObjectWriter out;
    out.set("word", word.word)
        .set("score", word.score)
        .setIfPresent("pronunciation", word.pronunciation)
        .setIfPresent("tone", word.tone);
    if (word.phonemes)
        out.set("phonemes", objectArray(*word.phonemes, phonemeObject));
    out.setIfPresent("readType", word.readType).set("beginIndex", word.beginIndex);
    if (word.phonics)
        out.set("phonics", objectArray(*word.phonics, phonicObject));
    if (word.stress)
        out.set("stress", objectArray(*word.stress, stressObject));
    if (word.pause) {
        json::ObjectWriter pause;
        pause.set("duration", word.pause->duration).set("type", word.pause->type);
        out.set("pause", pause.take());
    }
    if (word.toneStats) {
        json::ObjectWriter toneStats;
        toneStats.set("refTone", word.toneStats->refTone)
            .set("toneScore", word.toneStats->toneScore);
        out.set("toneStats", toneStats.take());
    }
    out.setIfPresent("linkable", word.linkable)
        .setIfPresent("linked", word.linked)
        .setIfPresent("linkableType", word.linkableType)
        .setIfPresent("prominence", word.prominence)
        .setIfPresent("symbolPinyin", word.symbolPinyin);
    return out.take();
}

void throwUploadFailure(const ApiFailure &failure)
{
    repository_log::plainLine(QStringLiteral("FAILED_TO_UPLOAD_PRACTICE_SENTENCE ") +
                              failure.message);
    if (isUncertain(failure.message))
        throw SpeechEvaluationUncertainException();
    throwMessage(failure, QStringLiteral("FAILED_TO_UPLOAD_PRACTICE_SENTENCE"));
}

} // namespace transcript_practice_detail

namespace practice_detail = transcript_practice_detail;

TranscriptPracticeRepository::TranscriptPracticeRepository(ApiClient &client,
                                                           const SessionStorage &sessions,
                                                           const ServerClock &serverClock,
                                                           QString prefix)
    : Repository(std::move(prefix), client)
    , m_signatureCache(
          std::make_shared<SignatureCache>(SignatureCache{&sessions, &serverClock, std::nullopt}))
{}

std::optional<QDateTime>
TranscriptPracticeRepository::signedAt(const SpeechEvaluationSig &signature)
{
    json::Value parsed;
    try {
        parsed = json::parse(signature.sig.toUtf8());
    } catch (const std::exception &) {
        return std::nullopt;
    }
    if (!parsed.is_object())
        return std::nullopt;
    const json::Value *start = parsed.get_object().if_contains("start");
    if (!start || !start->is_object())
        return std::nullopt;
    const json::Value *timestamp = start->get_object().if_contains("timestamp");
    if (!timestamp || !timestamp->is_string())
        return std::nullopt;
    const QString text = json::toQString(timestamp->get_string());
    if (text.size() != 10 && text.size() != 13)
        return std::nullopt;
    const bool digitsOnly =
        std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    if (!digitsOnly)
        return std::nullopt;
    const qint64 value = text.toLongLong();
    const qint64 milliseconds = text.size() == 10 ? value * 1000 : value;
    QDateTime time = QDateTime::fromMSecsSinceEpoch(milliseconds, Qt::UTC);
    if (!time.isValid())
        return std::nullopt;
    return time;
}

QCoro::Task<SpeechEvaluationSig> TranscriptPracticeRepository::getStkouyuSig(QString language)
{
    const std::shared_ptr<SignatureCache> cache = m_signatureCache;
    const std::optional<Session> startSession = cache->sessions->getSession();
    if (practice_detail::signatureIsFresh(*cache, language, startSession))
        co_return cache->entry->signature;
    cache->entry.reset();

    PostOptions options;
    options.data = repository_parse::jsonBody(json::Object{{"language", json::toValue(language)}});
    const ApiResult<SpeechEvaluationSig> result = co_await client().post<SpeechEvaluationSig>(
        path(u"/stkouyu/sig"), parse::record<SpeechEvaluationSig>(), std::move(options));
    // Only the cache and the services it points to are touched from here on.
    SpeechEvaluationSig signature =
        dataOrThrowMessage(result, QStringLiteral("FAILED_TO_GET_STKOUYU_SIG"));

    const std::optional<QDateTime> signingTime = signedAt(signature);
    const std::optional<Session> currentSession = cache->sessions->getSession();
    if (signingTime && startSession && cache->sessions->hasValidSession() && currentSession &&
        currentSession->sessionToken == startSession->sessionToken) {
        cache->entry =
            SignatureCache::Entry{language, startSession->sessionToken, *signingTime, signature};
    }
    co_return signature;
}

QCoro::Task<SentencePractice> TranscriptPracticeRepository::uploadPracticeSentence(
    qint64 sentenceId, QString audioObjectKey, QString text, std::optional<qint64> durationSeconds,
    double slack) const
{
    json::ObjectWriter evaluation;
    evaluation.set("version", qint64(1)).set("slack", std::clamp(slack, -1.0, 1.0));
    json::ObjectWriter body;
    body.set("audioUrl", audioObjectKey).set("text", text).set("evaluation", evaluation.take());
    if (durationSeconds && *durationSeconds > 0)
        body.set("durationSeconds", *durationSeconds);

    HttpRequest request;
    request.method = "POST";
    request.path = path(u"/sentence-practices/") + QString::number(sentenceId);
    request.body = repository_parse::jsonBody(body.take());
    request.receiveTimeout = kScoredUploadReceiveTimeout;
    request.disableRetry = true;

    ApiHttpClient &http = client().httpClient();
    std::optional<HttpResponse> response;
    std::optional<HttpException> failed;
    try {
        response = co_await http.send(std::move(request));
    } catch (const HttpException &error) {
        failed = error;
    }
    if (failed) {
        if (practice_detail::isUncertainAnswer(failed->error()))
            throw SpeechEvaluationUncertainException();
        throw *failed;
    }

    // Reading errors (no body, no data, unreadable data) reach the caller as they are.
    const json::Value envelope = json::parse(response->body);
    const ApiResult<SentencePractice> result =
        ApiResult<SentencePractice>::fromJson(envelope, parse::record<SentencePractice>());
    if (const ApiFailure *failure = result.failureValue())
        practice_detail::throwUploadFailure(*failure);
    co_return result.data();
}

json::Object TranscriptPracticeRepository::reportBody(qint64 sentenceId, const QString &audioUrl,
                                                      const SpeechEvaluationResult &result)
{
    json::ObjectWriter scores;
    scores.set("overall", result.overall)
        .set("pronunciation", result.pronunciation)
        .set("fluency", result.fluency)
        .set("integrity", result.integrity)
        .set("words", practice_detail::objectArray(result.words, practice_detail::wordObject));
    if (result.liaison)
        scores.set("liaison", practice_detail::linkArray(*result.liaison));
    if (result.plosion)
        scores.set("plosion", practice_detail::linkArray(*result.plosion));
    json::ObjectWriter body;
    body.set("sentenceId", sentenceId).set("audioUrl", audioUrl).set("result", scores.take());
    return body.take();
}

QCoro::Task<SentencePractice>
TranscriptPracticeRepository::reportSpeechEvaluation(qint64 sentenceId, QString audioUrl,
                                                     SpeechEvaluationResult result) const
{
    PostOptions options;
    options.data = repository_parse::jsonBody(reportBody(sentenceId, audioUrl, result));
    const ApiResult<SentencePractice> answer = co_await client().post<SentencePractice>(
        path(u"/speech-evaluation/report"), parse::record<SentencePractice>(), std::move(options));
    co_return dataOrThrowMessage(answer, QStringLiteral("FAILED_TO_REPORT_SPEECH_EVALUATION"));
}

QCoro::Task<QList<std::optional<PracticeProgress>>>
TranscriptPracticeRepository::getTranscriptPractices(QList<qint64> segmentIds) const
{
    if (segmentIds.isEmpty())
        co_return {};
    GetOptions options;
    options.queryParameters =
        QueryParameters{{"segment_ids", json::toValue(practice_detail::joinedIds(segmentIds))}};
    const auto result = co_await client().get<QList<std::optional<PracticeProgress>>>(
        path(u"/batch"), &practice_detail::progressList, std::move(options));
    if (result.isFailure())
        throw PlainException(QStringLiteral("FAILED_TO_GET_TRANSCRIPT_PRACTICE"));
    co_return result.data();
}

QCoro::Task<QList<SentencePractice>>
TranscriptPracticeRepository::getSentencePractices(qint64 segmentId) const
{
    const auto result = co_await client().get<QList<SentencePractice>>(
        path(u"/") + QString::number(segmentId) + QStringLiteral("/sentence-practices"),
        parse::list<SentencePractice>());
    if (result.isFailure())
        throw PlainException(QStringLiteral("FAILED_TO_GET_SENTENCE_PRACTICES"));
    co_return result.data();
}

QCoro::Task<QList<VocabularyWords>>
TranscriptPracticeRepository::getVocabularyWords(qint64 segmentId) const
{
    GetOptions options;
    options.queryParameters = QueryParameters{{"native_explanations", "1"}};
    const auto result = co_await client().get<QList<VocabularyWords>>(
        path(u"/") + QString::number(segmentId) + QStringLiteral("/vocabulary"),
        parse::list<VocabularyWords>(), std::move(options));
    if (result.isFailure())
        throw PlainException(QStringLiteral("FAILED_TO_GET_VOCABULARY_WORDS"));
    co_return result.data();
}

QCoro::Task<QList<VocabularyWords>>
TranscriptPracticeRepository::createVocabularyWords(qint64 segmentId) const
{
    PostOptions options;
    options.queryParameters = QueryParameters{{"native_explanations", "1"}};
    const auto result = co_await client().post<QList<VocabularyWords>>(
        path(u"/") + QString::number(segmentId) + QStringLiteral("/vocabulary"),
        parse::list<VocabularyWords>(), std::move(options));
    co_return dataOrThrowMessage(result, QStringLiteral("FAILED_TO_EXTRACT_VOCABULARY"));
}

QCoro::Task<std::optional<RetellingSession>>
TranscriptPracticeRepository::getRetellingSession(qint64 transcriptId) const
{
    GetOptions options;
    options.queryParameters = QueryParameters{{"chapterIndex", 0}, {"quickOpening", 1}};
    const auto result = co_await client().get<std::optional<RetellingSession>>(
        path(u"/retelling/") + QString::number(transcriptId) + QStringLiteral("/session"),
        parse::recordOrNothing<RetellingSession>(), std::move(options));
    if (result.isFailure())
        throw PlainException(QStringLiteral("FAILED_TO_GET_RETELLING_SESSION"));
    co_return result.data();
}

QCoro::Task<void> TranscriptPracticeRepository::resetRetellingSession(qint64 transcriptId) const
{
    const ApiResult<json::Value> result = co_await client().post<json::Value>(
        path(u"/retelling/") + QString::number(transcriptId) + QStringLiteral("/session/reset"),
        repository_parse::ignored());
    dataOrThrowMessage(result, QStringLiteral("FAILED_TO_RESET_RETELLING_SESSION"));
}

QCoro::Task<RetellingVoiceCatalog>
TranscriptPracticeRepository::listRetellingCoachVoices(qint64 transcriptId) const
{
    GetOptions options;
    options.queryParameters =
        QueryParameters{{"catalogVersion", "2"}, {"transcriptId", json::toValue(transcriptId)}};
    const auto result = co_await client().get<RetellingVoiceCatalog>(
        path(u"/retelling/voices"), parse::record<RetellingVoiceCatalog>(), std::move(options));
    const QString fallback = QStringLiteral("FAILED_TO_LIST_RETELLING_VOICES");
    RetellingVoiceCatalog catalog = dataOrThrowMessage(result, fallback);
    if (catalog.voices.isEmpty())
        throw PlainException(fallback);
    co_return catalog;
}

QCoro::Task<QString>
TranscriptPracticeRepository::previewRetellingCoachVoice(QString voiceId, qint64 transcriptId) const
{
    PostOptions options;
    options.data = repository_parse::jsonBody(json::Object{
        {"voiceId", json::toValue(voiceId)}, {"transcriptId", json::toValue(transcriptId)}});
    const auto result = co_await client().post<QString>(path(u"/retelling/voices/preview"),
                                                        practice_detail::trimmedText("audioUrl"),
                                                        std::move(options));
    const QString fallback = QStringLiteral("FAILED_TO_PREVIEW_RETELLING_VOICE");
    QString audioUrl = dataOrThrowMessage(result, fallback);
    if (audioUrl.isEmpty())
        throw PlainException(fallback);
    co_return audioUrl;
}

QCoro::Task<QString> TranscriptPracticeRepository::translateRetellingCoachText(qint64 transcriptId,
                                                                               QString text) const
{
    PostOptions options;
    options.data = repository_parse::jsonBody(json::Object{{"text", json::toValue(text)}});
    const auto result = co_await client().post<QString>(
        path(u"/retelling/") + QString::number(transcriptId) + QStringLiteral("/translate"),
        practice_detail::trimmedText("translated"), std::move(options));
    const QString fallback = QStringLiteral("FAILED_TO_TRANSLATE_RETELLING");
    QString translation = dataOrThrowMessage(result, fallback);
    if (translation.isEmpty())
        throw PlainException(fallback);
    co_return translation;
}

QCoro::Task<void> TranscriptPracticeRepository::saveResume(qint64 transcriptId,
                                                           PracticeResumeCursor cursor) const
{
    const ApiResult<json::Value> result = co_await client().put<json::Value>(
        path(u"/resume/") + QString::number(transcriptId),
        repository_parse::jsonBody(cursor.toJson()), repository_parse::ignored());
    if (result.isFailure())
        throw PlainException(QStringLiteral("FAILED_TO_SAVE_PRACTICE_RESUME"));
}

QCoro::Task<std::optional<PracticeResumeCursor>>
TranscriptPracticeRepository::getResume(qint64 transcriptId) const
{
    const auto result = co_await client().get<std::optional<PracticeResumeCursor>>(
        path(u"/resume/") + QString::number(transcriptId),
        parse::recordOrNothing<PracticeResumeCursor>());
    if (result.isFailure())
        throw PlainException(QStringLiteral("FAILED_TO_GET_PRACTICE_RESUME"));
    co_return result.data();
}

QCoro::Task<std::optional<PracticeProgress>>
TranscriptPracticeRepository::updatePracticeProgress(qint64 segmentId, json::Object changes) const
{
    PatchOptions options;
    options.data = repository_parse::jsonBody(std::move(changes));
    const auto result = co_await client().patch<std::optional<PracticeProgress>>(
        path(u"/") + QString::number(segmentId) + QStringLiteral("/progress"),
        parse::recordOrNothing<PracticeProgress>(), std::move(options));
    if (result.isFailure())
        throw PlainException(QStringLiteral("FAILED_TO_UPDATE_PRACTICE_PROGRESS"));
    co_return result.data();
}

} // namespace velmo
