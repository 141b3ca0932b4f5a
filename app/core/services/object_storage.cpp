#include "core/services/object_storage.h"

#include <stdexcept>

namespace velmo {

namespace {

class UnavailableObjectStorageClient final : public ObjectStorageClient
{
public:
    QCoro::Task<void> uploadFile(QString, QString) override
    {
        throw std::runtime_error("Object storage upload is not available");
        co_return;
    }
};

} // namespace

QCoro::Task<StsCredentials> UnavailableStsTokenManager::ensureValid()
{
    throw std::runtime_error("Object storage is not available");
    co_return StsCredentials{};
}

ObjectStorageClientFactory unavailableObjectStorageClients()
{
    return [](const StsCredentials &) -> std::unique_ptr<ObjectStorageClient> {
        return std::make_unique<UnavailableObjectStorageClient>();
    };
}

} // namespace velmo
