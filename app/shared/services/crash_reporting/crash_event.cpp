#include "shared/services/crash_reporting/crash_event.h"

#include "core/logging/redaction.h"
#include "core/utils/record_hash.h"
#include "core/utils/record_text.h"

namespace velmo {

namespace {

// Writes the key only when the list, map or object holds something.
template<typename T>
void setIfNotEmpty(json::ObjectWriter &out, std::string_view key, const T &value)
{
    if (!value.isEmpty())
        out.set(key, value);
}

void setIfNotEmpty(json::ObjectWriter &out, std::string_view key, const json::Object &value)
{
    if (!value.empty())
        out.set(key, value);
}

// {"values": [...]} around a list, as the event writes its exceptions and breadcrumbs.
template<typename T>
json::Object valuesObject(const QList<T> &list)
{
    json::Object object;
    object["values"] = json::toValue(list);
    return object;
}

template<typename T>
QList<T> readValuesObject(const json::ObjectReader &in, std::string_view key,
                          std::string_view member)
{
    const json::Value *wrapper = in.find(key);
    if (!wrapper)
        return {};
    const json::ObjectReader inner(*wrapper, key);
    return inner.valueOr<QList<T>>(member, {});
}

} // namespace

const json::EnumCodec<CrashLevel> &crashLevelCodec()
{
    static const json::EnumCodec<CrashLevel> codec("CrashLevel",
                                                   {
                                                       {CrashLevel::debug, "debug", "debug"},
                                                       {CrashLevel::info, "info", "info"},
                                                       {CrashLevel::warning, "warning", "warning"},
                                                       {CrashLevel::error, "error", "error"},
                                                       {CrashLevel::fatal, "fatal", "fatal"},
                                                   });
    return codec;
}

CrashStackFrame CrashStackFrame::fromJson(const json::Value &value)
{
    const json::ObjectReader in(value, "CrashStackFrame");
    CrashStackFrame frame;
    frame.fileName = in.optional<QString>("filename");
    frame.absPath = in.optional<QString>("abs_path");
    frame.function = in.optional<QString>("function");
    frame.module = in.optional<QString>("module");
    frame.package = in.optional<QString>("package");
    frame.lineNo = in.optional<qint64>("lineno");
    frame.colNo = in.optional<qint64>("colno");
    frame.inApp = in.optional<bool>("in_app");
    frame.native = in.optional<bool>("native");
    frame.platform = in.optional<QString>("platform");
    frame.instructionAddr = in.optional<QString>("instruction_addr");
    frame.contextLine = in.optional<QString>("context_line");
    frame.vars = in.optional<json::Object>("vars");
    return frame;
}

json::Object CrashStackFrame::toJson() const
{
    json::ObjectWriter out;
    out.setIfPresent("filename", fileName)
        .setIfPresent("abs_path", absPath)
        .setIfPresent("function", function)
        .setIfPresent("module", module)
        .setIfPresent("package", package)
        .setIfPresent("lineno", lineNo)
        .setIfPresent("colno", colNo)
        .setIfPresent("in_app", inApp)
        .setIfPresent("native", native)
        .setIfPresent("platform", platform)
        .setIfPresent("instruction_addr", instructionAddr)
        .setIfPresent("context_line", contextLine)
        .setIfPresent("vars", vars);
    return out.take();
}

QString CrashStackFrame::toString() const
{
    return RecordText("CrashStackFrame")
        .field("fileName", fileName)
        .field("absPath", absPath)
        .field("function", function)
        .field("module", module)
        .field("package", package)
        .field("lineNo", lineNo)
        .field("colNo", colNo)
        .field("inApp", inApp)
        .field("native", native)
        .field("platform", platform)
        .field("instructionAddr", instructionAddr)
        .field("contextLine", contextLine)
        .field("vars",
               vars ? std::optional<json::Value>(maskedSensitiveMembers(*vars)) : std::nullopt)
        .take();
}

CrashStackTrace CrashStackTrace::fromJson(const json::Value &value)
{
    const json::ObjectReader in(value, "CrashStackTrace");
    CrashStackTrace trace;
    trace.frames = in.valueOr<QList<CrashStackFrame>>("frames", {});
    trace.registers = in.optional<StringMap>("registers");
    return trace;
}

json::Object CrashStackTrace::toJson() const
{
    json::ObjectWriter out;
    out.set("frames", frames).setIfPresent("registers", registers);
    return out.take();
}

QString CrashStackTrace::toString() const
{
    return RecordText("CrashStackTrace")
        .field("frames", frames)
        .field("registers", registers)
        .take();
}

CrashException CrashException::fromJson(const json::Value &value)
{
    const json::ObjectReader in(value, "CrashException");
    CrashException exception;
    exception.type = in.valueOr<QString>("type", QString());
    exception.value = in.valueOr<QString>("value", QString());
    exception.module = in.optional<QString>("module");
    exception.threadId = in.optional<qint64>("thread_id");
    exception.mechanism = in.optional<json::Object>("mechanism");
    exception.stackTrace = in.optional<CrashStackTrace>("stacktrace");
    return exception;
}

json::Object CrashException::toJson() const
{
    json::ObjectWriter out;
    out.set("type", type)
        .set("value", value)
        .setIfPresent("module", module)
        .setIfPresent("thread_id", threadId)
        .setIfPresent("mechanism", mechanism)
        .setIfPresent("stacktrace", stackTrace);
    return out.take();
}

QString CrashException::toString() const
{
    return RecordText("CrashException")
        .field("type", type)
        .field("value", value)
        .field("module", module)
        .field("threadId", threadId)
        .field("mechanism",
               mechanism ? std::optional<json::Value>(*mechanism) : std::optional<json::Value>())
        .field("stackTrace", stackTrace)
        .take();
}

CrashMessage CrashMessage::fromJson(const json::Value &value)
{
    const json::ObjectReader in(value, "CrashMessage");
    CrashMessage message;
    message.formatted = in.optional<QString>("formatted");
    message.message = in.optional<QString>("message");
    message.params = in.valueOr<QStringList>("params", {});
    return message;
}

json::Object CrashMessage::toJson() const
{
    json::ObjectWriter out;
    out.setIfPresent("formatted", formatted).setIfPresent("message", message);
    setIfNotEmpty(out, "params", params);
    return out.take();
}

QString CrashMessage::toString() const
{
    return RecordText("CrashMessage")
        .field("formatted", formatted)
        .field("message", message)
        .field("params", params)
        .take();
}

CrashUser CrashUser::fromJson(const json::Value &value)
{
    const json::ObjectReader in(value, "CrashUser");
    CrashUser user;
    user.id = in.optional<QString>("id");
    user.username = in.optional<QString>("username");
    user.email = in.optional<QString>("email");
    user.ipAddress = in.optional<QString>("ip_address");
    return user;
}

json::Object CrashUser::toJson() const
{
    json::ObjectWriter out;
    out.setIfPresent("id", id)
        .setIfPresent("username", username)
        .setIfPresent("email", email)
        .setIfPresent("ip_address", ipAddress);
    return out.take();
}

QString CrashUser::toString() const
{
    return RecordText("CrashUser")
        .field("id", id)
        .field("username", username)
        .field("email", email)
        .field("ipAddress", ipAddress)
        .take();
}

CrashRequest CrashRequest::fromJson(const json::Value &value)
{
    const json::ObjectReader in(value, "CrashRequest");
    CrashRequest request;
    request.method = in.optional<QString>("method");
    request.url = in.optional<QString>("url");
    request.queryString = in.optional<QString>("query_string");
    request.headers = in.valueOr<StringMap>("headers", {});
    request.cookies = in.optional<QString>("cookies");
    request.data = in.optional<json::Value>("data");
    return request;
}

json::Object CrashRequest::toJson() const
{
    json::ObjectWriter out;
    out.setIfPresent("method", method)
        .setIfPresent("url", url)
        .setIfPresent("query_string", queryString);
    setIfNotEmpty(out, "headers", headers);
    out.setIfPresent("cookies", cookies).setIfPresent("data", data);
    return out.take();
}

QString CrashRequest::toString() const
{
    std::optional<json::Value> maskedData = data;
    if (maskedData && maskedData->is_object())
        maskedData = json::Value(maskedSensitiveMembers(maskedData->get_object()));
    return RecordText("CrashRequest")
        .field("method", method)
        .field("url", url)
        .field("queryString", queryString)
        .field("headers", maskedSensitiveEntries(headers))
        .field("cookies", cookies ? std::optional<QString>(redactedValue()) : std::nullopt)
        .field("data", maskedData)
        .take();
}

CrashBreadcrumb CrashBreadcrumb::fromJson(const json::Value &value)
{
    const json::ObjectReader in(value, "CrashBreadcrumb");
    CrashBreadcrumb breadcrumb;
    breadcrumb.timestamp = in.optional<DateTime>("timestamp");
    breadcrumb.type = in.optional<QString>("type");
    breadcrumb.category = in.optional<QString>("category");
    breadcrumb.message = in.optional<QString>("message");
    breadcrumb.level = in.optional("level", crashLevelCodec());
    breadcrumb.data = in.valueOr<json::Object>("data", {});
    return breadcrumb;
}

json::Object CrashBreadcrumb::toJson() const
{
    json::ObjectWriter out;
    out.setIfPresent("timestamp", timestamp)
        .setIfPresent("type", type)
        .setIfPresent("category", category)
        .setIfPresent("message", message);
    if (level)
        out.set("level", *level, crashLevelCodec());
    setIfNotEmpty(out, "data", data);
    return out.take();
}

QString CrashBreadcrumb::toString() const
{
    return RecordText("CrashBreadcrumb")
        .field("timestamp", timestamp)
        .field("type", type)
        .field("category", category)
        .field("message", message)
        .field("level", level, crashLevelCodec())
        .field("data", json::Value(maskedSensitiveMembers(data)))
        .take();
}

CrashDebugImage CrashDebugImage::fromJson(const json::Value &value)
{
    const json::ObjectReader in(value, "CrashDebugImage");
    CrashDebugImage image;
    image.type = in.optional<QString>("type");
    image.imageAddr = in.optional<QString>("image_addr");
    image.imageVmAddr = in.optional<QString>("image_vmaddr");
    image.debugId = in.optional<QString>("debug_id");
    image.imageSize = in.optional<qint64>("image_size");
    image.uuid = in.optional<QString>("uuid");
    image.arch = in.optional<QString>("arch");
    image.codeId = in.optional<QString>("code_id");
    image.debugFile = in.optional<QString>("debug_file");
    image.codeFile = in.optional<QString>("code_file");
    image.name = in.optional<QString>("name");
    image.cpuType = in.optional<qint64>("cpu_type");
    image.cpuSubtype = in.optional<qint64>("cpu_subtype");
    return image;
}

json::Object CrashDebugImage::toJson() const
{
    json::ObjectWriter out;
    out.setIfPresent("type", type)
        .setIfPresent("image_addr", imageAddr)
        .setIfPresent("image_vmaddr", imageVmAddr)
        .setIfPresent("debug_id", debugId)
        .setIfPresent("image_size", imageSize)
        .setIfPresent("uuid", uuid)
        .setIfPresent("arch", arch)
        .setIfPresent("code_id", codeId)
        .setIfPresent("debug_file", debugFile)
        .setIfPresent("code_file", codeFile)
        .setIfPresent("name", name)
        .setIfPresent("cpu_type", cpuType)
        .setIfPresent("cpu_subtype", cpuSubtype);
    return out.take();
}

QString CrashDebugImage::toString() const
{
    return RecordText("CrashDebugImage")
        .field("type", type)
        .field("imageAddr", imageAddr)
        .field("imageVmAddr", imageVmAddr)
        .field("debugId", debugId)
        .field("imageSize", imageSize)
        .field("uuid", uuid)
        .field("arch", arch)
        .field("codeId", codeId)
        .field("debugFile", debugFile)
        .field("codeFile", codeFile)
        .field("name", name)
        .field("cpuType", cpuType)
        .field("cpuSubtype", cpuSubtype)
        .take();
}

CrashSdk CrashSdk::fromJson(const json::Value &value)
{
    const json::ObjectReader in(value, "CrashSdk");
    CrashSdk sdk;
    sdk.name = in.required<QString>("name");
    sdk.version = in.required<QString>("version");
    return sdk;
}

json::Object CrashSdk::toJson() const
{
    json::ObjectWriter out;
    out.set("name", name).set("version", version);
    return out.take();
}

QString CrashSdk::toString() const
{
    return RecordText("CrashSdk").field("name", name).field("version", version).take();
}

CrashEvent CrashEvent::fromJson(const json::Value &value)
{
    const json::ObjectReader in(value, "CrashEvent");
    CrashEvent event;
    event.eventId = in.required<QString>("event_id");
    event.timestamp = in.optional<DateTime>("timestamp");
    event.level = in.valueOr("level", crashLevelCodec(), CrashLevel::error);
    event.platform = in.optional<QString>("platform");
    event.release = in.optional<QString>("release");
    event.dist = in.optional<QString>("dist");
    event.environment = in.optional<QString>("environment");
    event.sdk = in.optional<CrashSdk>("sdk");
    event.fingerprint = in.valueOr<QStringList>("fingerprint", {});
    event.user = in.optional<CrashUser>("user");
    event.tags = in.valueOr<StringMap>("tags", {});
    event.contexts = in.valueOr<json::Object>("contexts", {});
    event.message = in.optional<CrashMessage>("message");
    event.exceptions = readValuesObject<CrashException>(in, "exception", "values");
    event.request = in.optional<CrashRequest>("request");
    event.breadcrumbs = readValuesObject<CrashBreadcrumb>(in, "breadcrumbs", "values");
    event.extra = in.valueOr<json::Object>("extra", {});
    event.serverName = in.optional<QString>("server_name");
    event.transaction = in.optional<QString>("transaction");
    event.modules = in.valueOr<StringMap>("modules", {});
    if (const json::Value *debugMeta = in.find("debug_meta")) {
        const json::ObjectReader meta(*debugMeta, "debug_meta");
        event.debugImages = meta.valueOr<QList<CrashDebugImage>>("images", {});
    }
    return event;
}

json::Object CrashEvent::toJson() const
{
    json::ObjectWriter out;
    out.set("event_id", eventId)
        .setIfPresent("timestamp", timestamp)
        .set("level", level, crashLevelCodec())
        .setIfPresent("platform", platform)
        .setIfPresent("release", release)
        .setIfPresent("dist", dist)
        .setIfPresent("environment", environment)
        .setIfPresent("sdk", sdk);
    setIfNotEmpty(out, "fingerprint", fingerprint);
    out.setIfPresent("user", user);
    setIfNotEmpty(out, "tags", tags);
    setIfNotEmpty(out, "contexts", contexts);
    out.setIfPresent("message", message);
    if (!exceptions.isEmpty())
        out.set("exception", valuesObject(exceptions));
    out.setIfPresent("request", request);
    if (!breadcrumbs.isEmpty())
        out.set("breadcrumbs", valuesObject(breadcrumbs));
    setIfNotEmpty(out, "extra", extra);
    out.setIfPresent("server_name", serverName).setIfPresent("transaction", transaction);
    setIfNotEmpty(out, "modules", modules);
    if (debugImages) {
        json::Object meta;
        meta["images"] = json::toValue(*debugImages);
        out.set("debug_meta", meta);
    }
    return out.take();
}

QString CrashEvent::toString() const
{
    return RecordText("CrashEvent")
        .field("eventId", eventId)
        .field("timestamp", timestamp)
        .field("level", level, crashLevelCodec())
        .field("platform", platform)
        .field("release", release)
        .field("dist", dist)
        .field("environment", environment)
        .field("sdk", sdk)
        .field("fingerprint", fingerprint)
        .field("user", user)
        .field("tags", maskedSensitiveEntries(tags))
        .field("contexts", json::Value(maskedSensitiveMembers(contexts)))
        .field("message", message)
        .field("thrown", thrown ? std::optional<QString>(thrown->toString()) : std::nullopt)
        .field("exceptions", exceptions)
        .field("request", request)
        .field("breadcrumbs", breadcrumbs)
        .field("extra", json::Value(maskedSensitiveMembers(extra)))
        .field("serverName", serverName)
        .field("transaction", transaction)
        .field("modules", modules)
        .field("debugImages", debugImages)
        .take();
}

namespace {

void maskValue(json::Value &value)
{
    if (value.is_object()) {
        for (auto &member : value.get_object()) {
            if (isSensitiveName(json::toQString(member.key())))
                member.value() = json::toValue(redactedValue());
            else
                maskValue(member.value());
        }
    } else if (value.is_array()) {
        for (json::Value &element : value.get_array())
            maskValue(element);
    }
}

} // namespace

json::Object maskedSensitiveMembers(json::Object object)
{
    json::Value value(std::move(object));
    maskValue(value);
    return std::move(value.get_object());
}

StringMap maskedSensitiveEntries(const StringMap &map)
{
    StringMap masked;
    masked.reserve(map.size());
    for (const auto &[key, value] : map)
        masked.insert(key, isSensitiveName(key) ? redactedValue() : value);
    return masked;
}

VELMO_RECORD_HASH(CrashStackFrame)
VELMO_RECORD_HASH(CrashStackTrace)
VELMO_RECORD_HASH(CrashException)
VELMO_RECORD_HASH(CrashMessage)
VELMO_RECORD_HASH(CrashUser)
VELMO_RECORD_HASH(CrashRequest)
VELMO_RECORD_HASH(CrashBreadcrumb)
VELMO_RECORD_HASH(CrashDebugImage)
VELMO_RECORD_HASH(CrashSdk)
VELMO_RECORD_HASH(CrashEvent)

} // namespace velmo
