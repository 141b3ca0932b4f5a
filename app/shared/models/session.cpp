#include "shared/models/session.h"

#include "core/json/json_reader.h"
#include "core/json/json_writer.h"

#include "core/utils/record_hash.h"
#include <QHashFunctions>

namespace velmo {

namespace {

const QString kMask = QStringLiteral("***");

} // namespace

Session Session::fromJson(const json::Value &value)
{
    const json::ObjectReader in(value, "Session");
    Session session;
    session.id = in.required<QString>("id");
    session.createdAt = in.required<DateTime>("createdAt");
    session.updatedAt = in.required<DateTime>("updatedAt");
    session.expiresAt = in.required<DateTime>("expiresAt");
    session.userId = in.required<QString>("userId");
    session.sessionToken = in.required<QString>("sessionToken");
    return session;
}

json::Object Session::toJson() const
{
    json::ObjectWriter out;
    out.set("id", id)
        .set("createdAt", createdAt.toIso8601String())
        .set("updatedAt", updatedAt.toIso8601String())
        .set("expiresAt", expiresAt.toIso8601String())
        .set("userId", userId)
        .set("sessionToken", sessionToken);
    return out.take();
}

Session Session::withExpiresAt(const DateTime &expiry) const
{
    Session copy = *this;
    copy.expiresAt = expiry;
    return copy;
}

QString Session::toString() const
{
    return QStringLiteral("Session(id: ") + id + QStringLiteral(", createdAt: ") +
           createdAt.toIso8601String() + QStringLiteral(", updatedAt: ") +
           updatedAt.toIso8601String() + QStringLiteral(", expiresAt: ") +
           expiresAt.toIso8601String() + QStringLiteral(", userId: ") + userId +
           QStringLiteral(", sessionToken: ") + kMask + QLatin1Char(')');
}

VELMO_RECORD_HASH(Session)

} // namespace velmo
