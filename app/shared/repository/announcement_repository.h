#pragma once

// The server's announcements under the prefix "/announcement": the active ones for this platform
// and their dismissal. Neither operation throws for a failed call.

#include "core/api_client/repository_frame.h"
#include "shared/models/announcement/announcement.h"

#include <QList>

#include <qcoro/qcorotask.h>

namespace velmo {

class AnnouncementRepository : public Repository
{
public:
    explicit AnnouncementRepository(ApiClient &client,
                                    QString prefix = QStringLiteral("/announcement"))
        : Repository(std::move(prefix), client)
    {}

    // GET <prefix>/active?platform=windows: the object elements of the answer's list in the
    // server's order; empty for any other answer and on any failure.
    QCoro::Task<QList<Announcement>> getActive() const;
    // POST <prefix>/<id>/dismiss with an empty object: whether the server took it.
    QCoro::Task<bool> dismiss(qint64 announcementId) const;
};

} // namespace velmo
