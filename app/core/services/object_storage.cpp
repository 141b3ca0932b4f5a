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

ObjectStorageClientFactory unavailableObjectStorageClients()
{
    return [](const StsCredentials &) -> std::unique_ptr<ObjectStorageClient> {
        return std::make_unique<UnavailableObjectStorageClient>();
    };
}

} // namespace velmo
