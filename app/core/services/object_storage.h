#pragma once

// The application's object storage as the account features use it: temporary credentials that
// the server hands out (the root binds them to the token manager, which caches them and shares one
// fetch between callers) and a
// client made for one set of them that puts a local file under an object key. The storage
// client itself is wired by the root; where none is available, the unavailable forms below fail
// every request with a clear message.

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace velmo {

// One set of temporary object-storage credentials.
struct StsCredentials
{
    QString accessKeyId;
    QString accessKeySecret;
    QString securityToken;
    QString bucket;
    QString region;
    // Every object of these credentials lives under this prefix.
    QString keyPrefix;
    // The host the storage client should use; none: the bucket's default.
    std::optional<QString> endpoint;

    // The full object key of `key`: the prefix, "/", then the key.
    QString buildKey(const QString &key) const { return keyPrefix + QStringLiteral("/") + key; }
};

class ObjectStorageCredentials
{
public:
    virtual ~ObjectStorageCredentials() = default;
    // The cached credentials of the default purpose, fetched anew when none are cached or they
    // are about to expire. Throws when they cannot be obtained.
    virtual QCoro::Task<StsCredentials> ensureValid() = 0;
    // Forgets every cached and in-flight credential (sign-out).
    virtual void reset() = 0;
};

class ObjectStorageClient
{
public:
    virtual ~ObjectStorageClient() = default;
    // Puts the local file under the full object key. Throws the storage service's error.
    virtual QCoro::Task<void> uploadFile(QString objectKey, QString filePath) = 0;
};

// Makes a client for one set of credentials.
using ObjectStorageClientFactory =
    std::function<std::unique_ptr<ObjectStorageClient>(const StsCredentials &)>;

// A factory of clients whose every upload throws "Object storage upload is not available".
ObjectStorageClientFactory unavailableObjectStorageClients();

} // namespace velmo
