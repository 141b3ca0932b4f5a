#include "features/upload/cubit/background_upload_state.h"

#include "core/json/json_reader.h"
#include "core/json/json_writer.h"
#include "core/utils/record_hash.h"

#include <QLoggingCategory>
#include <QStringList>

namespace velmo {

VELMO_RECORD_HASH(BackgroundUploadPartInfo)
VELMO_RECORD_HASH(BackgroundUploadFileInfo)
VELMO_RECORD_HASH(BackgroundUploadState)

namespace {

Q_LOGGING_CATEGORY(lcUploadState, "BackgroundUploadCubit")

const json::EnumCodec<BackgroundUploadStatus> &statusCodec()
{
    static const json::EnumCodec<BackgroundUploadStatus> codec{
        {BackgroundUploadStatus::idle, "idle"},
        {BackgroundUploadStatus::uploading, "uploading"},
        {BackgroundUploadStatus::completed, "completed"},
        {BackgroundUploadStatus::failed, "failed"},
    };
    return codec;
}

QString optionalText(const std::optional<QString> &text)
{
    return text ? *text : QStringLiteral("null");
}

QString optionalNumber(const std::optional<qint64> &number)
{
    return number ? QString::number(*number) : QStringLiteral("null");
}

QString flagText(bool flag)
{
    return flag ? QStringLiteral("true") : QStringLiteral("false");
}

json::Value optionalValue(const std::optional<QString> &text)
{
    return text ? json::toValue(*text) : json::Value(nullptr);
}

json::Value optionalValue(const std::optional<qint64> &number)
{
    return number ? json::toValue(*number) : json::Value(nullptr);
}

} // namespace

QString backgroundUploadStatusName(BackgroundUploadStatus status)
{
    return statusCodec().encode(status);
}

BackgroundUploadPartInfo BackgroundUploadPartInfo::fromJson(const json::Value &value)
{
    const json::ObjectReader in(value, "BackgroundUploadPartInfo");
    BackgroundUploadPartInfo part;
    part.eTag = in.required<QString>("eTag");
    part.lastModified = in.required<QString>("lastModified");
    part.partNumber = in.required<qint64>("partNumber");
    part.size = in.required<qint64>("size");
    return part;
}

json::Object BackgroundUploadPartInfo::toJson() const
{
    json::Object out;
    out["eTag"] = json::toValue(eTag);
    out["lastModified"] = json::toValue(lastModified);
    out["partNumber"] = json::toValue(partNumber);
    out["size"] = json::toValue(size);
    return out;
}

QString toString(const BackgroundUploadPartInfo &part)
{
    return QStringLiteral("BackgroundUploadPartInfo(eTag: %1, lastModified: %2, partNumber: %3, "
                          "size: %4)")
        .arg(part.eTag, part.lastModified, QString::number(part.partNumber),
             QString::number(part.size));
}

BackgroundUploadFileInfo BackgroundUploadFileInfo::fromJson(const json::Value &value)
{
    const json::ObjectReader in(value, "BackgroundUploadFileInfo");
    BackgroundUploadFileInfo entry;
    entry.id = in.required<QString>("id");
    entry.transcriptId = in.required<QString>("transcriptId");
    entry.filePath = in.required<QString>("filePath");
    entry.fileName = in.required<QString>("fileName");
    entry.basePath = in.required<QString>("basePath");
    entry.preparedFilePath = in.optional<QString>("preparedFilePath");
    entry.preparationComplete = in.valueOr<bool>("preparationComplete", false);
    entry.ownsPreparedFile = in.valueOr<bool>("ownsPreparedFile", false);
    entry.preparedFileSize = in.optional<qint64>("preparedFileSize");
    entry.preparedFileModifiedMillis = in.optional<qint64>("preparedFileModifiedMillis");
    entry.status = in.valueOr("status", statusCodec(), BackgroundUploadStatus::idle);
    entry.progress = in.valueOr<double>("progress", 0.0);
    entry.uploadId = in.optional<QString>("uploadId");
    entry.partList =
        in.valueOr<QList<BackgroundUploadPartInfo>>("partList", QList<BackgroundUploadPartInfo>());
    entry.error = in.optional<QString>("error");
    return entry;
}

json::Object BackgroundUploadFileInfo::toJson() const
{
    json::Array parts;
    parts.reserve(partList.size());
    for (const BackgroundUploadPartInfo &part : partList)
        parts.emplace_back(part.toJson());
    json::Object out;
    out["id"] = json::toValue(id);
    out["transcriptId"] = json::toValue(transcriptId);
    out["filePath"] = json::toValue(filePath);
    out["fileName"] = json::toValue(fileName);
    out["basePath"] = json::toValue(basePath);
    out["preparedFilePath"] = optionalValue(preparedFilePath);
    out["preparationComplete"] = preparationComplete;
    out["ownsPreparedFile"] = ownsPreparedFile;
    out["preparedFileSize"] = optionalValue(preparedFileSize);
    out["preparedFileModifiedMillis"] = optionalValue(preparedFileModifiedMillis);
    out["status"] = json::toValue(backgroundUploadStatusName(status));
    out["progress"] = json::Value(progress);
    out["uploadId"] = optionalValue(uploadId);
    out["partList"] = std::move(parts);
    out["error"] = optionalValue(error);
    return out;
}

QString toString(const BackgroundUploadFileInfo &entry)
{
    QStringList parts;
    for (const BackgroundUploadPartInfo &part : entry.partList)
        parts.append(toString(part));
    return QStringLiteral("BackgroundUploadFileInfo(id: ") + entry.id +
           QStringLiteral(", transcriptId: ") + entry.transcriptId +
           QStringLiteral(", filePath: ") + entry.filePath + QStringLiteral(", fileName: ") +
           entry.fileName + QStringLiteral(", basePath: ") + entry.basePath +
           QStringLiteral(", preparedFilePath: ") + optionalText(entry.preparedFilePath) +
           QStringLiteral(", preparationComplete: ") + flagText(entry.preparationComplete) +
           QStringLiteral(", ownsPreparedFile: ") + flagText(entry.ownsPreparedFile) +
           QStringLiteral(", preparedFileSize: ") + optionalNumber(entry.preparedFileSize) +
           QStringLiteral(", preparedFileModifiedMillis: ") +
           optionalNumber(entry.preparedFileModifiedMillis) + QStringLiteral(", status: ") +
           backgroundUploadStatusName(entry.status) + QStringLiteral(", progress: ") +
           QString::number(entry.progress) + QStringLiteral(", uploadId: ") +
           optionalText(entry.uploadId) + QStringLiteral(", partList: [") +
           parts.join(QStringLiteral(", ")) + QStringLiteral("], error: ") +
           optionalText(entry.error) + QLatin1Char(')');
}

BackgroundUploadState BackgroundUploadState::fromJson(const json::Value &value)
{
    const json::ObjectReader in(value, "BackgroundUploadState");
    const json::Value *list = in.find("fileList");
    if (!list || !list->is_array())
        throw json::TypeError("BackgroundUploadState: \"fileList\" is not a list");
    BackgroundUploadState state;
    const json::Array &entries = list->get_array();
    state.fileList.reserve(static_cast<qsizetype>(entries.size()));
    for (std::size_t index = 0; index < entries.size(); ++index) {
        try {
            state.fileList.append(BackgroundUploadFileInfo::fromJson(entries[index]));
        } catch (const std::exception &error) {
            // One damaged entry is dropped alone; the other uploads, their open upload ids and
            // their sources' protection stay.
            qCWarning(lcUploadState).noquote()
                << QStringLiteral("Dropped unreadable upload entry %1: %2")
                       .arg(index)
                       .arg(QString::fromUtf8(error.what()));
        }
    }
    return state;
}

json::Object BackgroundUploadState::toJson() const
{
    json::Array entries;
    entries.reserve(static_cast<std::size_t>(fileList.size()));
    for (const BackgroundUploadFileInfo &entry : fileList)
        entries.emplace_back(entry.toJson());
    json::Object out;
    out["fileList"] = std::move(entries);
    return out;
}

QString toString(const BackgroundUploadState &state)
{
    QStringList entries;
    for (const BackgroundUploadFileInfo &entry : state.fileList)
        entries.append(toString(entry));
    return QStringLiteral("BackgroundUploadState(fileList: [") +
           entries.join(QStringLiteral(", ")) + QStringLiteral("])");
}

} // namespace velmo
