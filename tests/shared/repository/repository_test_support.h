#pragma once

// The repository tests' fixture: a client on the loopback server and a fake clock, and the
// requests that reached one path.

#include "core/api_client/api_test_support.h"

#include <QByteArray>
#include <QList>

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
};

// An envelope whose `success` is false, which the client reads as a rejection.
inline ServerResponse rejection(const char *message = "nope")
{
    return ServerResponse::json(200, json::Object{{"success", false}, {"message", message}});
}

} // namespace velmo::testing
