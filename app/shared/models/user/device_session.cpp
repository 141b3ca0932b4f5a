#include "shared/models/user/device_session.h"

namespace velmo {

DeviceSession DeviceSession::fromJson(const json::Value &value)
{
    const json::ObjectReader in(value, "DeviceSession");
    DeviceSession session;
    session.id = in.required<QString>("id");
    session.deviceName = in.optional<QString>("deviceName");
    session.deviceType = in.optional<QString>("deviceType");
    session.platform = in.optional<QString>("platform");
    session.osVersion = in.optional<QString>("osVersion");
    session.appVersion = in.optional<QString>("appVersion");
    session.isPrimary = in.valueOr<bool>("isPrimary", false);
    session.isCurrent = in.valueOr<bool>("isCurrent", false);
    session.lastActiveAt = in.optional<DateTime>("lastActiveAt");
    session.createdAt = in.required<DateTime>("createdAt");
    return session;
}

} // namespace velmo
