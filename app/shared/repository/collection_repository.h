#pragma once

// The user's collections under the prefix "/collection". Reading and changing them never throws:
// a failure, a success without data included, gives an empty list or nothing.

#include "core/api_client/repository_frame.h"
#include "shared/models/collection.h"

#include <QList>
#include <QString>

#include <optional>

#include <qcoro/qcorotask.h>

namespace velmo {

class CollectionRepository : public Repository
{
public:
    explicit CollectionRepository(ApiClient &client, QString prefix = QStringLiteral("/collection"))
        : Repository(std::move(prefix), client)
    {}

    // GET <prefix>/list, in the server's order.
    QCoro::Task<QList<Collection>> list() const;
    // POST <prefix>/create with `name`.
    QCoro::Task<std::optional<Collection>> create(QString name) const;
    // PATCH <prefix>/<id> with `name` (null when not given).
    QCoro::Task<std::optional<Collection>> update(qint64 id, std::optional<QString> name) const;
};

} // namespace velmo
