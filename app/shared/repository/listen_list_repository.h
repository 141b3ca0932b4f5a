#pragma once

// The user's listen lists and their playback position, under the fixed paths "/listen-list".

#include "core/api_client/repository_frame.h"
#include "shared/models/library/listen_list.h"

#include <QList>
#include <QString>

#include <optional>

#include <qcoro/qcorotask.h>

namespace velmo {

class ListenListRepository : public Repository
{
public:
    explicit ListenListRepository(ApiClient &client)
        : Repository(QStringLiteral("/listen-list"), client)
    {}

    // GET /listen-list/detail/ followed by the list id as one path segment: the list, or nothing
    // for null data or any failure.
    QCoro::Task<std::optional<ListenList>> getById(QString listId) const;
    // PATCH /listen-list/<id> with all three members (a missing value as null): the updated
    // list, or nothing for null data or any failure.
    QCoro::Task<std::optional<ListenList>>
    savePlaybackProgress(qint64 listId, std::optional<qint64> lastPlayedTranscriptId,
                         std::optional<qint64> lastPlayedPosition,
                         std::optional<qint64> lastPlayedDuration) const;

    // Reading and changing lists never throws: a failure, a success without data included,
    // gives an empty list or nothing.
    // GET /listen-list/list, in the server's order.
    QCoro::Task<QList<ListenList>> list() const;
    // POST /listen-list/create with `name`.
    QCoro::Task<std::optional<ListenList>> create(QString name) const;
    // PATCH /listen-list/<id> with `name`.
    QCoro::Task<std::optional<ListenList>> update(qint64 listId, QString name) const;

    // The changes below throw a fixed PlainException whatever the server said.
    // DELETE /listen-list/<id>; the answer must carry an object. "Failed to delete listen list".
    QCoro::Task<void> remove(qint64 listId) const;
    // POST /listen-list/<id>/set-transcripts with `transcriptIds`, every transcript the list is to
    // hold; any data, or none, is success. "Failed to set transcripts".
    QCoro::Task<void> setTranscripts(qint64 listId, QList<qint64> transcriptIds) const;
    // POST /listen-list/<id>/reorder-transcripts with `transcriptIds` in their new order.
    // "Failed to reorder transcripts".
    QCoro::Task<void> reorderTranscripts(qint64 listId, QList<qint64> transcriptIds) const;
};

} // namespace velmo
