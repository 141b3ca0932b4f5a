#pragma once

// A stand-in of the object-storage service on the loopback server, addressed path-style
// ("http://127.0.0.1:<port>/<bucket>/<key>"). It keeps objects, multipart uploads and their parts,
// answers in the service's XML, and re-derives the signature of every request (header-signed or a
// presigned address) with the test credentials: a request whose signature, key id or security
// token does not match gets 403 "SignatureDoesNotMatch". Failures, held and dropped answers are
// scripted per operation (and part number).
//
//     testing::LoopbackHttpServer server;
//     testing::OssStorageFake storage(server);
//     token.endpoint = storage.endpoint();
//     storage.script(testing::OssOperation::uploadPart, testing::ServerResponse::empty(200), 2);

#include "support/loopback_http_server.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QString>

#include <optional>

namespace velmo::testing {

enum class OssOperation { putObject, initiate, uploadPart, complete, abort, get, other };

struct OssFakeCredentials
{
    QString accessKeyId = QStringLiteral("test-key-id");
    QString accessKeySecret = QStringLiteral("test-secret");
    QString securityToken = QStringLiteral("test-security-token");
};

class OssStorageFake
{
public:
    struct Upload
    {
        QString key;
        QMap<qint64, QByteArray> parts;
        QMap<qint64, qint64> partSizes;
    };
    struct Seen
    {
        OssOperation operation = OssOperation::other;
        qint64 partNumber = 0;
        QString key;
    };

    explicit OssStorageFake(LoopbackHttpServer &server, OssFakeCredentials credentials = {},
                            QString bucket = QStringLiteral("velmorakinto-app"),
                            QString region = QStringLiteral("cn-beijing"));

    // "http://127.0.0.1:<port>", as a token's endpoint.
    QString endpoint() const;

    // Off: objects and parts keep only their sizes.
    void setKeepBodies(bool keep) { m_keepBodies = keep; }

    // The next request of `operation` (of that part, when given) gets `response` instead of the
    // service's answer; nothing is stored.
    void script(OssOperation operation, ServerResponse response,
                std::optional<qint64> partNumber = std::nullopt);
    // The next such request is carried out, its answer held until the server's releaseHeld().
    void holdNext(OssOperation operation, std::optional<qint64> partNumber = std::nullopt);
    // The next such request is answered by closing the connection; nothing is stored.
    void dropNext(OssOperation operation, std::optional<qint64> partNumber = std::nullopt);

    std::optional<QByteArray> object(const QString &key) const;
    std::optional<qint64> objectSize(const QString &key) const;
    const QHash<QString, Upload> &uploads() const { return m_uploads; }
    const QStringList &abortedUploads() const { return m_aborted; }
    // Every signed request in arrival order (those refused for their signature too).
    const QList<Seen> &seen() const { return m_seen; }
    QList<OssOperation> operations() const;
    int signatureFailures() const { return m_signatureFailures; }

private:
    struct Scripted
    {
        OssOperation operation;
        std::optional<qint64> partNumber;
        enum class Kind { replace, hold, drop } kind;
        ServerResponse response;
    };

    ServerResponse handle(const RecordedRequest &request);
    ServerResponse serve(OssOperation operation, const QString &key,
                         const QHash<QString, QString> &query, const RecordedRequest &request);
    bool verifySignature(const RecordedRequest &request, const QString &key,
                         const QList<std::pair<QString, std::optional<QString>>> &query) const;

    LoopbackHttpServer &m_server;
    OssFakeCredentials m_credentials;
    QString m_bucket;
    QString m_region;
    bool m_keepBodies = true;
    QHash<QString, QByteArray> m_objects;
    QHash<QString, qint64> m_objectSizes;
    QHash<QString, Upload> m_uploads;
    QStringList m_aborted;
    QList<Scripted> m_scripted;
    QList<Seen> m_seen;
    int m_signatureFailures = 0;
    int m_nextUploadId = 1;
};

// The service's XML error body.
QByteArray ossErrorXml(const QByteArray &code, const QByteArray &message,
                       const QByteArray &requestId = "5C3D9175B6FC201293AD4F51");

} // namespace velmo::testing
