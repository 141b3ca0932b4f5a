#pragma once

// Hands the toolkit's own errors (critical and fatal messages of Qt's categories) to the crash
// reporter, which sends them only after consent and through its filter. The application's own
// log lines stay in the developer log.

#include <QtGlobal>

namespace velmo {

class CrashReportingClient;

// Forwards while it exists, one at a time; the message handler is installed over the one before
// it the first time and stays.
class ToolkitErrorForwarding
{
public:
    explicit ToolkitErrorForwarding(CrashReportingClient &client);
    ~ToolkitErrorForwarding();
    ToolkitErrorForwarding(const ToolkitErrorForwarding &) = delete;
    ToolkitErrorForwarding &operator=(const ToolkitErrorForwarding &) = delete;

    // Whether a message of `category` at `type` is one of the toolkit's errors.
    static bool isToolkitError(QtMsgType type, const char *category);
};

} // namespace velmo
