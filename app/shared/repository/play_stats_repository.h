#pragma once

// Played sentences and the study statistics: PlaySentenceRepository (prefix "/play-sentence")
// reports batches of played sentences and reads how often each sentence of a transcript was
// played; PlayStatsRepository (prefix "/play-stats") reads the statistics overview and month view
// and makes up a missed sign-in. Failures throw PlainException.

#include "core/api_client/repository_frame.h"
#include "shared/models/transcript/sentence_play_count.h"

#include <QDate>
#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

namespace velmo {

struct PlayedSentence
{
    QString sentenceId;
    QString transcriptId;

    bool operator==(const PlayedSentence &) const = default;
};

size_t qHash(const PlayedSentence &record, size_t seed = 0) noexcept;

class PlaySentenceRepository : public Repository
{
public:
    explicit PlaySentenceRepository(ApiClient &client,
                                    QString prefix = QStringLiteral("/play-sentence"))
        : Repository(std::move(prefix), client)
    {}

    // POST <prefix>/batch; nothing is sent for an empty list. Throws "Failed to batch add play
    // sentences".
    QCoro::Task<void> addPlaySentenceBatch(QList<PlayedSentence> items) const;
    // GET <prefix>/transcript/<id>: the play count of each played sentence. Throws the failure's
    // message.
    QCoro::Task<QList<SentencePlayCount>> getPlayCounts(qint64 transcriptId) const;
};

class PlayStatsRepository : public Repository
{
public:
    explicit PlayStatsRepository(ApiClient &client, QString prefix = QStringLiteral("/play-stats"))
        : Repository(std::move(prefix), client)
    {}

    // The data object as it came; empty when the data is null.
    QCoro::Task<json::Object> fetchOverview() const;
    // The month of `day`, asked as "yyyy-MM".
    QCoro::Task<json::Object> fetchMonthly(QDate day) const;
    // Throws the failure's message.
    QCoro::Task<json::Object> makeUpSign(QDate day) const;
};

} // namespace velmo
