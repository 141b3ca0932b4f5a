#pragma once

// The user's listen lists and their playback position, under the fixed paths "/listen-list".

#include "core/api_client/repository_frame.h"
#include "shared/models/library/listen_list.h"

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
};

} // namespace velmo
