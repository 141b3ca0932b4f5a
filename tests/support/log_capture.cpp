#include "support/log_capture.h"

#include <QLoggingCategory>
#include <QMutex>

namespace velmo::testing {

namespace {

QMutex captureMutex;
QStringList *activeLines = nullptr;
QtMessageHandler previousHandler = nullptr;

void capture(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    {
        QMutexLocker lock(&captureMutex);
        if (activeLines)
            activeLines->append(
                QString::fromLatin1(context.category ? context.category : "default") +
                QStringLiteral(": ") + message);
    }
    if (previousHandler)
        previousHandler(type, context, message);
}

} // namespace

LogCapture::LogCapture()
{
    QMutexLocker lock(&captureMutex);
    activeLines = &m_lines;
    previousHandler = qInstallMessageHandler(&capture);
}

LogCapture::~LogCapture()
{
    qInstallMessageHandler(previousHandler);
    QMutexLocker lock(&captureMutex);
    activeLines = nullptr;
}

QStringList LogCapture::linesOf(const QString &category) const
{
    QStringList result;
    const QString prefix = category + QStringLiteral(": ");
    for (const QString &line : m_lines) {
        if (line.startsWith(prefix))
            result.append(line.mid(prefix.size()));
    }
    return result;
}

bool LogCapture::contains(const QString &text) const
{
    for (const QString &line : m_lines) {
        if (line.contains(text))
            return true;
    }
    return false;
}

} // namespace velmo::testing
