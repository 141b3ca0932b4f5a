#include "play_segment_recorder.h"

#include "core/utils/record_hash.h"

#include <QStringList>
#include <QUuid>

#include <algorithm>
#include <cmath>
#include <utility>

namespace velmo {

namespace {

// The one table of the names sent for the segment conditions; a rename agreed with the server
// is made here.
struct SegmentWireNames
{
    const char *playEntry[3] = {"player", "dorvek", "listen"};
    const char *loopRange[4] = {"none", "abLoop", "segment", "full"};
    const char *visibility[2] = {"foreground", "background"};
    const char *rateBucket[3] = {"slow", "normal", "fast"};
};

constexpr SegmentWireNames kSegmentWireNames;

} // namespace

QString wireName(PlayEntry value)
{
    return QString::fromLatin1(kSegmentWireNames.playEntry[int(value)]);
}

QString wireName(LoopRange value)
{
    return QString::fromLatin1(kSegmentWireNames.loopRange[int(value)]);
}

QString wireName(SegmentVisibility value)
{
    return QString::fromLatin1(kSegmentWireNames.visibility[int(value)]);
}

QString wireName(SegmentRateBucket value)
{
    return QString::fromLatin1(kSegmentWireNames.rateBucket[int(value)]);
}

SegmentRateBucket segmentRateBucketFromRate(double rate)
{
    if (!std::isfinite(rate))
        return SegmentRateBucket::normal;
    if (rate < 0.99)
        return SegmentRateBucket::slow;
    if (rate > 1.01)
        return SegmentRateBucket::fast;
    return SegmentRateBucket::normal;
}

QString PlaySegmentDimensions::changeKey() const
{
    return QStringList{wireName(playEntry),
                       wireName(loopRange),
                       singleSentenceLoop ? QStringLiteral("true") : QStringLiteral("false"),
                       wireName(appVisibility),
                       wireName(rateBucket),
                       practiceStep.value_or(QStringLiteral("null"))}
        .join(QLatin1Char('|'));
}

VELMO_RECORD_HASH(PlaySegmentDimensions)
VELMO_RECORD_HASH(PlaySegmentRecord)

PlaySegmentRecorder::PlaySegmentRecorder(Clock &clock, ProgressSender sendProgress,
                                         SegmentSink segmentSink)
    : m_clock(clock)
    , m_liveness(clock, LivenessAccumulator::kDefaultMaxGap)
    , m_sendProgress(std::move(sendProgress))
    , m_segmentSink(std::move(segmentSink))
{}

PlaySegmentRecorder::~PlaySegmentRecorder() = default;

void PlaySegmentRecorder::startSession(bool keepElapsed)
{
    closeSegment();
    m_carryMs = 0;
    if (!keepElapsed)
        m_liveness.reset();
    m_lastPosition.reset();
    m_session->isNewSession = true;
    ++m_session->sessionCounter;
}

void PlaySegmentRecorder::flush(const PlaySegmentDimensions &dimensions, qint64 positionSec,
                                const QString &transcriptId, double rate,
                                std::optional<QString> bucket)
{
    const qint64 total = m_liveness.drainMillis() + m_carryMs;
    if (total <= 0)
        return;
    if (total < 1000) {
        m_carryMs = total;
        return;
    }
    const qint64 seconds = total / 1000;
    m_carryMs = total % 1000;
    accrueSegment(dimensions, seconds, positionSec, transcriptId, rate);
    reportWithReserve(std::move(bucket), seconds, positionSec, transcriptId);
}

void PlaySegmentRecorder::reportFixed(std::optional<QString> bucket,
                                      const PlaySegmentDimensions &dimensions, qint64 positionSec,
                                      const QString &transcriptId, double rate)
{
    accrueSegment(dimensions, kFixedReportSeconds, positionSec, transcriptId, rate);
    reportWithReserve(std::move(bucket), kFixedReportSeconds, positionSec, transcriptId);
}

void PlaySegmentRecorder::dropCarry()
{
    m_carryMs = 0;
    m_liveness.reanchor();
}

void PlaySegmentRecorder::closeSegment()
{
    if (m_segmentId && m_segmentTranscriptId && m_dimensions && m_startedAt && m_endedAt &&
        m_durationSec > 0 && m_segmentSink) {
        m_segmentSink(PlaySegmentRecord{*m_segmentId, *m_segmentTranscriptId, *m_startedAt,
                                        *m_endedAt, m_durationSec, m_positionStart, m_positionEnd,
                                        *m_dimensions});
    }
    m_segmentId.reset();
    m_segmentTranscriptId.reset();
    m_dimensions.reset();
    m_startedAt.reset();
    m_endedAt.reset();
    m_positionStart = 0;
    m_positionEnd = 0;
    m_durationSec = 0;
}

void PlaySegmentRecorder::accrueSegment(const PlaySegmentDimensions &dimensions, qint64 seconds,
                                        qint64 positionSec, const QString &transcriptId,
                                        double rate)
{
    const qint64 mediaSeconds = std::llround(double(seconds) * rate);
    const bool wentBack = m_segmentId.has_value() && positionSec < m_positionEnd;
    const bool continues = m_segmentId.has_value() && m_segmentTranscriptId == transcriptId &&
                           m_dimensions && m_dimensions->changeKey() == dimensions.changeKey() &&
                           !wentBack;
    const QDateTime now = m_clock.now();
    if (!continues) {
        closeSegment();
        if (wentBack)
            m_lastPosition.reset();
        m_segmentId = QUuid::createUuid().toString(QUuid::WithoutBraces);
        m_segmentTranscriptId = transcriptId;
        m_dimensions = dimensions;
        m_startedAt = DateTime::fromQDateTime(now.addSecs(-seconds));
        m_positionStart = m_lastPosition.value_or(std::max<qint64>(0, positionSec - mediaSeconds));
        m_durationSec = 0;
    }
    m_durationSec += seconds;
    m_endedAt = DateTime::fromQDateTime(now);
    m_positionEnd = positionSec;
    m_lastPosition = positionSec;
}

void PlaySegmentRecorder::reportWithReserve(std::optional<QString> bucket, qint64 seconds,
                                            qint64 positionSec, const QString &transcriptId)
{
    const quint64 counter = m_session->sessionCounter;
    const bool wasNew = std::exchange(m_session->isNewSession, false);
    if (!m_sendProgress)
        return;
    sendReport(m_sendProgress, m_session, counter, wasNew, transcriptId, seconds, positionSec,
               std::move(bucket));
}

QCoro::Task<void> PlaySegmentRecorder::sendReport(ProgressSender send,
                                                  std::weak_ptr<SessionFlag> session,
                                                  quint64 counter, bool wasNew,
                                                  QString transcriptId, qint64 seconds,
                                                  qint64 positionSec, std::optional<QString> bucket)
{
    bool accepted = false;
    try {
        accepted =
            co_await send(std::move(transcriptId), seconds, positionSec, wasNew, std::move(bucket));
    } catch (...) {
        // A sender that fails counts as a report not accepted.
    }
    const std::shared_ptr<SessionFlag> flag = session.lock();
    if (!flag)
        co_return;
    // Only the flag goes to the next report; a new session meanwhile has its own.
    if (!accepted && wasNew && flag->sessionCounter == counter)
        flag->isNewSession = true;
}

} // namespace velmo
