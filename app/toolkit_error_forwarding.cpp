#include "toolkit_error_forwarding.h"

#include "shared/services/crash_reporting/crash_reporting_client.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <atomic>
#include <cstring>
#include <stdexcept>

namespace velmo {

namespace {

std::atomic<CrashReportingClient *> g_client{nullptr};
QtMessageHandler g_previous = nullptr;

void forwardMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (g_previous)
        g_previous(type, context, message);
    if (!ToolkitErrorForwarding::isToolkitError(type, context.category))
        return;
    QCoreApplication *application = QCoreApplication::instance();
    if (!application)
        return;
    // Messages come from any thread; the client sends from the application's thread.
    const CrashLevel level = type == QtFatalMsg ? CrashLevel::fatal : CrashLevel::error;
    QMetaObject::invokeMethod(
        application,
        [message, level] {
            if (CrashReportingClient *client = g_client.load())
                client->captureMessage(message, level);
        },
        Qt::QueuedConnection);
}

} // namespace

ToolkitErrorForwarding::ToolkitErrorForwarding(CrashReportingClient &client)
{
    CrashReportingClient *expected = nullptr;
    if (!g_client.compare_exchange_strong(expected, &client))
        throw std::logic_error("the toolkit's errors are forwarded already");
    // The handler stays for the process (others may have wrapped it since); only the client it
    // hands the errors to comes and goes.
    static const bool installed = [] {
        g_previous = qInstallMessageHandler(&forwardMessage);
        return true;
    }();
    (void)installed;
}

ToolkitErrorForwarding::~ToolkitErrorForwarding()
{
    g_client.store(nullptr);
}

bool ToolkitErrorForwarding::isToolkitError(QtMsgType type, const char *category)
{
    if (type != QtCriticalMsg && type != QtFatalMsg)
        return false;
    // Qt writes under "default" (qCritical() without a logger) or its "qt." loggers.
    return !category || std::strcmp(category, "default") == 0 ||
           std::strncmp(category, "qt.", 3) == 0;
}

} // namespace velmo
