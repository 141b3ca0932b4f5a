#pragma once

// The repository tests' fixture: a client on the loopback server and a fake clock, and the
// requests that reached one path.

#include "core/api_client/api_test_support.h"
#include "shared/models/library/library_entry.h"
#include "shared/models/library/listen_list.h"

#include <QByteArray>
#include <QList>

#include <functional>

namespace velmo::testing {

class RepositoryFixture : public ApiClientFixture
{
protected:
    // The one request to `path`, checked to be a GET without a query.
    RecordedRequest onlyGet(QByteArrayView path) const
    {
        const QList<RecordedRequest> sent = server.requestsTo(path);
        EXPECT_EQ(sent.size(), 1) << path.toByteArray().toStdString();
        if (sent.isEmpty())
            return {};
        EXPECT_EQ(sent[0].method, QByteArray("GET"));
        EXPECT_EQ(sent[0].query(), QByteArray());
        return sent[0];
    }

    // A client of its own whose server refuses every connection, without retries.
    std::unique_ptr<ApiClient> unreachableClient()
    {
        ApiClientSettings unreachable = settings();
        unreachable.baseUrl =
            QUrl(QStringLiteral("http://127.0.0.1:%1").arg(LoopbackHttpServer::unusedPort()));
        unreachable.isOffline = [] { return true; };
        return std::make_unique<ApiClient>(std::move(unreachable));
    }
};

// One request as it went over the wire: the method, the path and query exactly as the request
// line carried them, and the body's bytes.
struct WireRequest
{
    QByteArray method;
    QByteArray target;
    QByteArray body;

    bool operator==(const WireRequest &) const = default;
    friend std::ostream &operator<<(std::ostream &out, const WireRequest &request)
    {
        return out << request.method.toStdString() << ' ' << request.target.toStdString() << ' '
                   << request.body.toStdString();
    }
};

inline WireRequest wireRequest(const RecordedRequest &request)
{
    return {request.method, request.target, request.body};
}

// A row of a request table: a call made against the server and the request it must send.
struct RequestCase
{
    const char *name;
    std::function<void()> call;
    WireRequest expected;
};

// Runs each call with the server answering `answer` for every path, and compares the one
// request it sent.
inline void expectRequests(LoopbackHttpServer &server, const QList<RequestCase> &cases,
                           const std::function<ServerResponse(const RecordedRequest &)> &answer)
{
    server.setFallback(answer);
    for (const RequestCase &entry : cases) {
        SCOPED_TRACE(entry.name);
        const qsizetype before = server.requests().size();
        entry.call();
        ASSERT_EQ(server.requests().size(), before + 1);
        EXPECT_EQ(wireRequest(server.requests().last()), entry.expected);
    }
}

// A fixed instant for the records the server sends.
inline DateTime sampleTime()
{
    return DateTime::fromMillisecondsSinceEpoch(1767603600000, true);
}

// The library folder and the listen list the library tests' servers answer with.
inline LibraryEntry sampleLibraryEntry()
{
    LibraryEntry entry;
    entry.id = 5;
    entry.name = QStringLiteral("Podcasts");
    entry.createdAt = sampleTime();
    entry.updatedAt = sampleTime();
    return entry;
}

inline ListenList sampleListenList()
{
    ListenList list;
    list.id = 4;
    list.name = QStringLiteral("Commute");
    list.userId = QStringLiteral("u1");
    list.createdAt = sampleTime();
    list.updatedAt = sampleTime();
    return list;
}

// An envelope whose `success` is false, which the client reads as a rejection.
inline ServerResponse rejection(const char *message = "nope")
{
    return ServerResponse::json(200, json::Object{{"success", false}, {"message", message}});
}

// The message of the PlainException a call throws; fails the test when it throws none.
template<typename Call>
QString plainMessage(Call &&call)
{
    try {
        call();
    } catch (const PlainException &error) {
        return error.message();
    }
    ADD_FAILURE() << "no PlainException";
    return QString();
}

} // namespace velmo::testing
