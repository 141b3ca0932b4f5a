#pragma once

// Puts a local file into the application's object storage. The object-storage client implements
// it with the temporary credentials the server hands out; the key prefix of those credentials is
// applied to the relative key.

#include <QString>

#include <qcoro/qcorotask.h>

namespace velmo {

class ObjectStorageUploader
{
public:
    virtual ~ObjectStorageUploader() = default;
    // Uploads the file under the relative key ("imports/douyin-mix/42/1700000000000.json") and
    // gives the object's full key. Throws when the upload fails.
    virtual QCoro::Task<QString> uploadFile(QString relativeKey, QString filePath) = 0;
};

// The uploader where no object storage is available: every upload fails with "Object storage
// upload is not available".
class UnavailableObjectStorageUploader final : public ObjectStorageUploader
{
public:
    QCoro::Task<QString> uploadFile(QString relativeKey, QString filePath) override;
};

} // namespace velmo
