#pragma once

// Everything the API client takes from the rest of the application, fixed when it is built.

#include "core/api_client/api_session.h"
#include "core/api_client/network_status.h"
#include "core/time/clock.h"

#include <QPointer>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <qcoro/qcorotask.h>

namespace velmo {

class ServerClock;

struct ApiClientSettings
{
    // The server's base address; request paths are appended to its path.
    QUrl baseUrl;
    // Sent as "x-app-version".
    QString appVersion = QStringLiteral("1.0.0");
    // The IANA time-zone name resolved at start-up, when one is known yet.
    std::function<std::optional<QString>()> timezone;
    // Waits for a time-zone refresh in flight; every request waits for it before its headers.
    std::function<QCoro::Task<void>()> awaitTimezoneRefresh;
    // The device platform label ("windows"), when known.
    std::function<std::optional<QString>()> platform;
    // The application-wide offline flag: while it is set nothing is retried.
    std::function<bool()> isOffline;
    // The stored session; without one every request carries the bare cookie "session=".
    std::shared_ptr<ApiSessionSource> session;
    // Runs the time-outs and the waits between retries. Required: the client refuses to be built
    // without one.
    Clock *clock = nullptr;
    // Takes the date header of every answer; none to skip it.
    ServerClock *serverClock = nullptr;
    // Told of every attempt that failed with a connection error or a connection time-out; none
    // to tell nobody.
    QPointer<NetworkStatus> networkStatus;

    std::chrono::milliseconds connectTimeout{10000};
    std::chrono::milliseconds receiveTimeout{30000};
    // The wait before the first, second and third retry.
    std::vector<std::chrono::milliseconds> retryDelays{
        std::chrono::seconds(1), std::chrono::seconds(3), std::chrono::seconds(5)};

    // The application's own server address and the version of the environment file; the
    // application root adds the clocks, the session and the unreachable signal.
    static ApiClientSettings fromConstants();
};

} // namespace velmo
