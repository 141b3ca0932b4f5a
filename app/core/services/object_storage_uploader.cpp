#include "core/services/object_storage_uploader.h"

#include <stdexcept>

namespace velmo {

QCoro::Task<QString> UnavailableObjectStorageUploader::uploadFile(QString, QString)
{
    throw std::runtime_error("Object storage upload is not available");
    co_return QString();
}

} // namespace velmo
