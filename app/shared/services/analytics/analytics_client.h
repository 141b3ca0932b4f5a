#pragma once

// The analytics client that PostHogService and AnalyticsService talk to: set up once after the
// user's privacy consent, then given product events, identities and resets. The application's
// client is PostHogHttpClient; tests put a client of their own here to hold or fail a call.

#include "core/json/json.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <stdexcept>

namespace velmo {

// One event as the before-send filter sees it.
struct AnalyticsEvent
{
    QString name;
    json::Object properties;
};

// Gives the event to send (possibly changed), or nothing to drop it.
using AnalyticsEventFilter = std::function<std::optional<AnalyticsEvent>(AnalyticsEvent)>;

struct AnalyticsClientConfig
{
    // The project key and the ingest address ("https://host[:port][/prefix]").
    QString apiKey;
    QString host;
    // Writes every event and request to the developer log.
    bool debug = false;
    // The client records the application's own lifecycle events (opened, backgrounded,
    // installed, updated).
    bool captureApplicationLifecycleEvents = false;
    // The running version, for the lifecycle events and the events' properties.
    QString appVersion;
    // Applied to every event before it is queued; none lets every event pass.
    AnalyticsEventFilter beforeSend;
};

// A setup that cannot be used (no key, no usable address, a second setup).
class AnalyticsSetupError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

class AnalyticsClient
{
public:
    virtual ~AnalyticsClient() = default;

    // Starts the client; nothing given before it is kept or sent. Throws AnalyticsSetupError.
    virtual QCoro::Task<void> setup(AnalyticsClientConfig config) = 0;
    // Completes once the client accepted the event.
    virtual QCoro::Task<void> capture(QString event, json::Object properties) = 0;
    // The device now belongs to `distinctId`; `userProperties` are set on that person.
    virtual QCoro::Task<void> identify(QString distinctId, json::Object userProperties) = 0;
    // Fetches the feature flags of the current identity again.
    virtual QCoro::Task<void> reloadFeatureFlags() = 0;
    // Forgets the identified person; later events belong to a new anonymous id.
    virtual QCoro::Task<void> reset() = 0;
};

} // namespace velmo
