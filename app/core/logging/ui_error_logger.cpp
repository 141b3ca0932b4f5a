#include "core/logging/ui_error_logger.h"

#include "core/logging/bootstrap_log.h"
#include "core/utils/stack_trace.h"

#include <QLoggingCategory>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <atomic>
#include <cstring>

namespace velmo {

namespace {

std::atomic<QtMessageHandler> keptHandler{nullptr};

void logUiError(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    const QtMessageHandler kept = keptHandler.load();
    if (!kept)
        return;
    // The toolkit prints a message written inside a handler to the console, past every handler,
    // so the developer log line goes to the kept handler directly, under the "bootstrap" logger.
    if ((type == QtCriticalMsg || type == QtFatalMsg) && lcBootstrap().isWarningEnabled()) {
        QStringList lines{message};
        lines += currentStackTrace();
        const QMessageLogContext logLine(context.file, context.line, context.function,
                                         lcBootstrap().categoryName());
        kept(QtWarningMsg, logLine, lines.join(QLatin1Char('\n')));
    }
    kept(type, context, message);
}

// Set before the filter is installed: installing runs the filter over every category at once,
// under the registry's lock, which also orders this write before every later call.
QLoggingCategory::CategoryFilter keptFilter = nullptr;

void silenceUntaggedDebug(QLoggingCategory *category)
{
    if (keptFilter)
        keptFilter(category);
    if (std::strcmp(category->categoryName(), "default") == 0)
        category->setEnabled(QtDebugMsg, false);
}

} // namespace

void installUiErrorLogger()
{
    const QtMessageHandler previous = qInstallMessageHandler(&logUiError);
    if (previous != &logUiError)
        keptHandler.store(previous);
}

void silenceDebugPrints()
{
    if (qEnvironmentVariableIsSet("QT_LOGGING_RULES") ||
        qEnvironmentVariableIsSet("QT_LOGGING_CONF"))
        return;
    // The filter in force, learned by putting the toolkit's own back for a moment.
    const QLoggingCategory::CategoryFilter current = QLoggingCategory::installFilter(nullptr);
    if (current != &silenceUntaggedDebug)
        keptFilter = current;
    QLoggingCategory::installFilter(&silenceUntaggedDebug);
}

} // namespace velmo
