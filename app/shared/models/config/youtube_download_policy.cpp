#include "shared/models/config/youtube_download_policy.h"

#include "core/json/json_reader.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

namespace velmo {

namespace {

[[noreturn]] void failPolicy(const std::string &message)
{
    throw json::FormatError(message);
}

const json::Value *policyMember(const json::Object *object, std::string_view key)
{
    if (!object)
        return nullptr;
    const json::Value *value = object->if_contains(key);
    return value && !value->is_null() ? value : nullptr;
}

bool isNumberOne(const json::Value *value)
{
    if (!value)
        return false;
    if (value->is_int64())
        return value->get_int64() == 1;
    if (value->is_uint64())
        return value->get_uint64() == 1;
    if (value->is_double())
        return value->get_double() == 1.0;
    return false;
}

// A JSON integer; reals never count, even whole ones. Integers beyond the signed range are
// taken as its largest value, which every limit then rejects or clamps.
std::optional<qint64> policyInteger(const json::Value &value)
{
    if (value.is_int64())
        return value.get_int64();
    if (value.is_uint64()) {
        const std::uint64_t number = value.get_uint64();
        const auto largest = static_cast<std::uint64_t>(std::numeric_limits<qint64>::max());
        return static_cast<qint64>(std::min(number, largest));
    }
    return std::nullopt;
}

QStringList clientList(const json::Object *object, std::string_view key)
{
    const json::Value *value = policyMember(object, key);
    if (!value || !value->is_array() || value->get_array().empty())
        failPolicy("Invalid " + std::string(key));
    QStringList clients;
    for (const json::Value &element : value->get_array()) {
        if (!element.is_string())
            failPolicy("Invalid " + std::string(key));
        const QString name = json::toQString(element.get_string());
        if (!clients.contains(name))
            clients.append(name);
    }
    return clients;
}

} // namespace

YoutubeDownloadPolicy YoutubeDownloadPolicy::fromJson(const json::Value &value)
{
    const json::Object *object = value.if_object();
    if (!isNumberOne(policyMember(object, "schemaVersion")))
        failPolicy("Unsupported YouTube download policy");

    const char *const invalidLimits = "Invalid YouTube download limits";
    const json::Value *maxClientsValue = policyMember(object, "maxDownloadClients");
    const std::optional<qint64> maxClients =
        maxClientsValue ? policyInteger(*maxClientsValue) : std::nullopt;
    if (!maxClients)
        failPolicy(invalidLimits);
    QList<qint64> tags;
    if (const json::Value *tagsValue = policyMember(object, "blockedStreamTags")) {
        if (!tagsValue->is_array() ||
            tagsValue->get_array().size() > static_cast<size_t>(kMaxBlockedStreamTags))
            failPolicy(invalidLimits);
        for (const json::Value &element : tagsValue->get_array()) {
            const std::optional<qint64> tag = policyInteger(element);
            if (!tag || *tag < 0 || *tag > kMaxStreamTag)
                failPolicy(invalidLimits);
            if (!tags.contains(*tag))
                tags.append(*tag);
        }
    }

    YoutubeDownloadPolicy policy;
    policy.audioClients = clientList(object, "audioClients");
    policy.offlineVideoClients = clientList(object, "offlineVideoClients");
    policy.maxDownloadClients = std::clamp(*maxClients, kMinDownloadClients, kMaxDownloadClients);
    policy.blockedStreamTags = tags;
    return policy;
}

} // namespace velmo
