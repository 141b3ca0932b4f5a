#pragma once

// The event that the crash-reporting client sends: one error, message or fatal crash, in the
// ingest service's event format. The filters and sanitizers work on this record; toJson() gives
// the event item of an envelope, with the wire keys of that format (snake_case) and without the
// members that are absent or empty. `thrown` describes what was thrown and never leaves the
// process.

#include "core/json/json_reader.h"
#include "core/json/json_writer.h"
#include "core/time/date_time.h"
#include "core/utils/string_map.h"
#include "shared/services/crash_reporting/crash_thrown.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace velmo {

enum class CrashLevel { debug, info, warning, error, fatal };

// Wire names "debug", "info", "warning", "error", "fatal".
const json::EnumCodec<CrashLevel> &crashLevelCodec();

struct CrashStackFrame
{
    // Wire key "filename".
    std::optional<QString> fileName;
    // Wire key "abs_path".
    std::optional<QString> absPath;
    std::optional<QString> function;
    std::optional<QString> module;
    std::optional<QString> package;
    // Wire key "lineno".
    std::optional<qint64> lineNo;
    // Wire key "colno".
    std::optional<qint64> colNo;
    // Wire key "in_app".
    std::optional<bool> inApp;
    std::optional<bool> native;
    std::optional<QString> platform;
    // Wire key "instruction_addr": "0x" and hexadecimal digits.
    std::optional<QString> instructionAddr;
    // Wire key "context_line": the source line.
    std::optional<QString> contextLine;
    // Wire key "vars": the frame's variables.
    std::optional<json::Object> vars;

    bool operator==(const CrashStackFrame &) const = default;
    static CrashStackFrame fromJson(const json::Value &value);
    json::Object toJson() const;
    QString toString() const;
};

size_t qHash(const CrashStackFrame &record, size_t seed = 0) noexcept;

struct CrashStackTrace
{
    // Oldest call first, the crashing frame last.
    QList<CrashStackFrame> frames;
    // Register name to value; absent and empty are told apart.
    std::optional<StringMap> registers;

    bool operator==(const CrashStackTrace &) const = default;
    static CrashStackTrace fromJson(const json::Value &value);
    json::Object toJson() const;
    QString toString() const;
};

size_t qHash(const CrashStackTrace &record, size_t seed = 0) noexcept;

struct CrashException
{
    QString type;
    QString value;
    std::optional<QString> module;
    // Wire key "thread_id".
    std::optional<qint64> threadId;
    // How the error was caught ({"type": "signalhandler", "handled": false}).
    std::optional<json::Object> mechanism;
    // Wire key "stacktrace".
    std::optional<CrashStackTrace> stackTrace;

    bool operator==(const CrashException &) const = default;
    static CrashException fromJson(const json::Value &value);
    json::Object toJson() const;
    QString toString() const;
};

size_t qHash(const CrashException &record, size_t seed = 0) noexcept;

struct CrashMessage
{
    // The text as shown.
    std::optional<QString> formatted;
    // Wire key "message": the template the text was formatted from.
    std::optional<QString> message;
    QStringList params;

    bool operator==(const CrashMessage &) const = default;
    static CrashMessage fromJson(const json::Value &value);
    json::Object toJson() const;
    QString toString() const;
};

size_t qHash(const CrashMessage &record, size_t seed = 0) noexcept;

struct CrashUser
{
    std::optional<QString> id;
    std::optional<QString> username;
    std::optional<QString> email;
    // Wire key "ip_address".
    std::optional<QString> ipAddress;

    bool operator==(const CrashUser &) const = default;
    static CrashUser fromJson(const json::Value &value);
    json::Object toJson() const;
    QString toString() const;
};

size_t qHash(const CrashUser &record, size_t seed = 0) noexcept;

struct CrashRequest
{
    std::optional<QString> method;
    std::optional<QString> url;
    // Wire key "query_string", without "?".
    std::optional<QString> queryString;
    StringMap headers;
    std::optional<QString> cookies;
    std::optional<json::Value> data;

    bool operator==(const CrashRequest &) const = default;
    static CrashRequest fromJson(const json::Value &value);
    json::Object toJson() const;
    // Header values and cookies under credential-like names print as the redaction mask.
    QString toString() const;
};

size_t qHash(const CrashRequest &record, size_t seed = 0) noexcept;

struct CrashBreadcrumb
{
    std::optional<DateTime> timestamp;
    std::optional<QString> type;
    std::optional<QString> category;
    std::optional<QString> message;
    std::optional<CrashLevel> level;
    json::Object data;

    bool operator==(const CrashBreadcrumb &) const = default;
    static CrashBreadcrumb fromJson(const json::Value &value);
    json::Object toJson() const;
    QString toString() const;
};

size_t qHash(const CrashBreadcrumb &record, size_t seed = 0) noexcept;

// A module loaded into the process, for symbolicating native frames.
struct CrashDebugImage
{
    std::optional<QString> type;
    // Wire key "image_addr".
    std::optional<QString> imageAddr;
    // Wire key "image_vmaddr".
    std::optional<QString> imageVmAddr;
    // Wire key "debug_id".
    std::optional<QString> debugId;
    // Wire key "image_size".
    std::optional<qint64> imageSize;
    std::optional<QString> uuid;
    std::optional<QString> arch;
    // Wire key "code_id".
    std::optional<QString> codeId;
    // Wire key "debug_file".
    std::optional<QString> debugFile;
    // Wire key "code_file".
    std::optional<QString> codeFile;
    std::optional<QString> name;
    // Wire key "cpu_type".
    std::optional<qint64> cpuType;
    // Wire key "cpu_subtype".
    std::optional<qint64> cpuSubtype;

    bool operator==(const CrashDebugImage &) const = default;
    static CrashDebugImage fromJson(const json::Value &value);
    json::Object toJson() const;
    QString toString() const;
};

size_t qHash(const CrashDebugImage &record, size_t seed = 0) noexcept;

struct CrashSdk
{
    QString name;
    QString version;

    bool operator==(const CrashSdk &) const = default;
    static CrashSdk fromJson(const json::Value &value);
    json::Object toJson() const;
    QString toString() const;
};

size_t qHash(const CrashSdk &record, size_t seed = 0) noexcept;

struct CrashEvent
{
    // Wire key "event_id": 32 lower-case hexadecimal digits.
    QString eventId;
    std::optional<DateTime> timestamp;
    CrashLevel level = CrashLevel::error;
    std::optional<QString> platform;
    std::optional<QString> release;
    // Wire key "dist".
    std::optional<QString> dist;
    std::optional<QString> environment;
    std::optional<CrashSdk> sdk;
    QStringList fingerprint;
    std::optional<CrashUser> user;
    StringMap tags;
    // Context name ("app", "device", "os", ...) to its free JSON object.
    json::Object contexts;
    std::optional<CrashMessage> message;
    // What was thrown, for the filter; never written.
    std::optional<CrashThrown> thrown;
    // Wire key "exception": {"values": [...]}, the innermost error last.
    QList<CrashException> exceptions;
    std::optional<CrashRequest> request;
    // Wire key "breadcrumbs": {"values": [...]}, oldest first.
    QList<CrashBreadcrumb> breadcrumbs;
    json::Object extra;
    // Wire key "server_name".
    std::optional<QString> serverName;
    std::optional<QString> transaction;
    StringMap modules;
    // Wire key "debug_meta": {"images": [...]}; absent when the event has no debug meta.
    std::optional<QList<CrashDebugImage>> debugImages;

    bool operator==(const CrashEvent &) const = default;
    // Reads the event item of an envelope; `thrown` stays absent.
    static CrashEvent fromJson(const json::Value &value);
    // The event item of an envelope.
    json::Object toJson() const;
    // Values under credential-like names print as the redaction mask.
    QString toString() const;
};

size_t qHash(const CrashEvent &record, size_t seed = 0) noexcept;

// The object with the value of every member whose name looks like a credential (isSensitiveName)
// replaced by the redaction mask, at any depth.
json::Object maskedSensitiveMembers(json::Object object);
// The same for text maps (tags, headers).
StringMap maskedSensitiveEntries(const StringMap &map);

} // namespace velmo
