#pragma once

// The playback source tests: the loopback server as media host and application server, the fake
// clock, the CDN address of the environment, and transcripts built in code.

#include "core/api_client/api_test_support.h"
#include "core/config/environment.h"
#include "features/player/services/volatile_playback_url_resolver.h"
#include "shared/models/transcript/transcript.h"
#include "support/await_task.h"
#include "support/log_capture.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

namespace velmo {

template<typename T>
    requires requires(const T &value) { value.toString(); }
void PrintTo(const T &value, std::ostream *out)
{
    *out << value.toString().toStdString();
}

template<typename T>
    requires requires(const T &value) { value.toString(); }
void PrintTo(const std::optional<T> &value, std::ostream *out)
{
    *out << (value ? value->toString().toStdString() : std::string("nothing"));
}

} // namespace velmo

namespace velmo::testing {

inline const QString kCdn = QStringLiteral("https://cdn.example.com");

inline QString cdn(const QString &key)
{
    return kCdn + QLatin1Char('/') + key;
}

inline Transcript transcriptWith(TranscriptMedia media, qint64 id = 7,
                                 TranscriptStatus status = TranscriptStatus::succeeded)
{
    Transcript transcript;
    transcript.id = id;
    transcript.name = QStringLiteral("Episode");
    transcript.status = status;
    transcript.media = std::move(media);
    return transcript;
}

// A client of the loopback server with the CDN address installed.
class PlaybackFixture : public ApiClientFixture
{
protected:
    void SetUp() override
    {
        ApiClientFixture::SetUp();
        EnvironmentStore::install(
            Environment::parse(QByteArrayLiteral("ALI_CDN_URL=https://cdn.example.com\n")));
    }
    void TearDown() override { EnvironmentStore::clear(); }

    QString at(const char *path) const
    {
        return server.baseUrl().toString() + QString::fromLatin1(path);
    }
};

// Media answers as a media host gives them.
inline ServerResponse media(int status, QByteArray contentType, QByteArray body = "ab")
{
    return ServerResponse::text(status, std::move(body), std::move(contentType));
}

inline ServerResponse redirectTo(const QString &location, int status = 302)
{
    return ServerResponse::empty(status).withHeader("Location", location.toUtf8());
}

} // namespace velmo::testing
