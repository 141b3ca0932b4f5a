#pragma once

// Listening reports to the server: play progress and play-session statistics. A report that
// fails because the server cannot be reached or fails on its side goes into the learning outbox
// with the exact body sent, so its replay carries the same opId or segmentId. These operations
// never throw.

#include "core/api_client/api_client.h"
#include "core/json/json.h"
#include "core/time/date_time.h"

#include <QDateTime>
#include <QString>

#include <optional>

#include <qcoro/qcorotask.h>

namespace velmo {

// One finished play segment, as the statistics report sends it.
struct PlaySessionStats
{
    QString segmentId;
    QString transcriptId;
    DateTime startedAt;
    DateTime endedAt;
    // Whole seconds listened.
    qint64 durationSec = 0;
    QString playEntry;
    QString loopRange;
    bool singleSentenceLoop = false;
    QString appVisibility;
    QString rateBucket;
    // Media seconds at the segment's start and end.
    qint64 positionStart = 0;
    qint64 positionEnd = 0;
    std::optional<QString> bucket;
};

class PlayProgressRepository
{
public:
    explicit PlayProgressRepository(ApiClient &client)
        : m_client(&client)
    {}

    // True when sent, or deferred to the outbox after a network failure or server error; false
    // after a logged rejection.
    QCoro::Task<bool> addPlayProgress(QString transcriptId, qint64 playTime, qint64 position,
                                      bool isNewSession,
                                      std::optional<QString> practiceStep = std::nullopt,
                                      std::optional<QString> source = std::nullopt) const;
    QCoro::Task<void> addSessionStats(PlaySessionStats stats) const;

private:
    ApiClient *m_client;
};

// The body of a play-progress report at the time `now` (UTC) in the zone of `localNow`.
json::Object playProgressBody(const QString &transcriptId, qint64 playTime, qint64 position,
                              bool isNewSession, const std::optional<QString> &practiceStep,
                              const std::optional<QString> &source, const QString &opId,
                              const QDateTime &localNow);
json::Object playSessionStatsBody(const PlaySessionStats &stats);
// 21 characters of the URL-safe alphabet from the system's secure random source.
QString newOperationId();

} // namespace velmo
