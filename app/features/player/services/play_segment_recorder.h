#pragma once

// Turns the engine's playing state into listened seconds and statistics segments. Listened time
// is measured by a liveness accumulator, reported in whole seconds through a progress sender
// (the rest below a second waits for the next flush), and accrued to the open segment: a stretch
// of listening under unchanged conditions. A segment closes when the transcript, the conditions
// or the direction change, on closeSegment and on a new session; the segment sink receives each
// closed segment once. Consecutive segments of a session join without gaps.

#include "core/time/clock.h"
#include "core/time/date_time.h"
#include "features/player/services/liveness_accumulator.h"

#include <QString>
#include <QtGlobal>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace velmo {

// Which player the listening happened in.
enum class PlayEntry { player, dorvek, listen };
// The loop the listening ran under.
enum class LoopRange { none, abLoop, segment, full };
enum class SegmentVisibility { foreground, background };
enum class SegmentRateBucket { slow, normal, fast };

// The names the statistics server knows these values by; one table holds them all.
QString wireName(PlayEntry value);
QString wireName(LoopRange value);
QString wireName(SegmentVisibility value);
QString wireName(SegmentRateBucket value);

// Normal for an infinite or undefined rate and from 0.99 to 1.01 inclusive; slow below, fast
// above.
SegmentRateBucket segmentRateBucketFromRate(double rate);

// The conditions a segment was listened under.
struct PlaySegmentDimensions
{
    PlayEntry playEntry = PlayEntry::player;
    LoopRange loopRange = LoopRange::none;
    bool singleSentenceLoop = false;
    SegmentVisibility appVisibility = SegmentVisibility::foreground;
    SegmentRateBucket rateBucket = SegmentRateBucket::normal;
    // The practice step's wire value.
    std::optional<QString> practiceStep;

    bool operator==(const PlaySegmentDimensions &) const = default;
    // The fields in order joined by "|"; "null" for no practice step. Equal keys, equal
    // dimensions.
    QString changeKey() const;
};

size_t qHash(const PlaySegmentDimensions &record, size_t seed = 0) noexcept;

// One finished segment.
struct PlaySegmentRecord
{
    QString segmentId;
    QString transcriptId;
    DateTime startedAt;
    DateTime endedAt;
    // Whole seconds listened.
    qint64 durationSec = 0;
    // Media seconds.
    qint64 positionStart = 0;
    qint64 positionEnd = 0;
    PlaySegmentDimensions dimensions;

    bool operator==(const PlaySegmentRecord &) const = default;
};

size_t qHash(const PlaySegmentRecord &record, size_t seed = 0) noexcept;

class PlaySegmentRecorder
{
public:
    static constexpr qint64 kFixedReportSeconds = 5;

    // Reports listened seconds; answers true when accepted.
    using ProgressSender =
        std::function<QCoro::Task<bool>(QString transcriptId, qint64 playTime, qint64 position,
                                        bool isNewSession, std::optional<QString> bucket)>;
    using SegmentSink = std::function<void(PlaySegmentRecord record)>;

    // The clock outlives the recorder.
    PlaySegmentRecorder(Clock &clock, ProgressSender sendProgress, SegmentSink segmentSink);
    ~PlaySegmentRecorder();
    PlaySegmentRecorder(const PlaySegmentRecorder &) = delete;
    PlaySegmentRecorder &operator=(const PlaySegmentRecorder &) = delete;

    // Closes the open segment and starts counting for a new listening session; with
    // keepElapsed the time measured so far is kept for the next flush.
    void startSession(bool keepElapsed = false);
    void onPlaying(bool playing) { m_liveness.onPlaying(playing); }
    void onPositionEvent() { m_liveness.onPositionEvent(); }
    // Reports the whole seconds measured since the last flush (with the carry); the report
    // runs on without being awaited.
    void flush(const PlaySegmentDimensions &dimensions, qint64 positionSec,
               const QString &transcriptId, double rate,
               std::optional<QString> bucket = std::nullopt);
    // Accrues and reports 5 seconds, leaving the measured time alone.
    void reportFixed(std::optional<QString> bucket, const PlaySegmentDimensions &dimensions,
                     qint64 positionSec, const QString &transcriptId, double rate);
    // Drops the time below a second and measures again from now.
    void dropCarry();
    // Hands the open segment, when it holds at least a second, to the sink and clears it.
    void closeSegment();

    bool isNewSession() const { return m_session->isNewSession; }
    qint64 carryMs() const { return m_carryMs; }
    bool hasOpenSegment() const { return m_segmentId.has_value(); }
    const LivenessAccumulator &liveness() const { return m_liveness; }

private:
    // What a pending report needs back when its answer comes.
    struct SessionFlag
    {
        bool isNewSession = true;
        quint64 sessionCounter = 0;
    };

    void accrueSegment(const PlaySegmentDimensions &dimensions, qint64 seconds, qint64 positionSec,
                       const QString &transcriptId, double rate);
    void reportWithReserve(std::optional<QString> bucket, qint64 seconds, qint64 positionSec,
                           const QString &transcriptId);
    static QCoro::Task<void> sendReport(ProgressSender send, std::weak_ptr<SessionFlag> session,
                                        quint64 counter, bool wasNew, QString transcriptId,
                                        qint64 seconds, qint64 positionSec,
                                        std::optional<QString> bucket);

    Clock &m_clock;
    LivenessAccumulator m_liveness;
    ProgressSender m_sendProgress;
    SegmentSink m_segmentSink;
    std::optional<QString> m_segmentId;
    std::optional<QString> m_segmentTranscriptId;
    std::optional<PlaySegmentDimensions> m_dimensions;
    std::optional<DateTime> m_startedAt;
    std::optional<DateTime> m_endedAt;
    qint64 m_positionStart = 0;
    qint64 m_positionEnd = 0;
    qint64 m_durationSec = 0;
    std::optional<qint64> m_lastPosition;
    qint64 m_carryMs = 0;
    std::shared_ptr<SessionFlag> m_session = std::make_shared<SessionFlag>();
};

} // namespace velmo
