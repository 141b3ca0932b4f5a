#pragma once

// Native crashes (a fault, an abort) end the process before any event could be sent. The
// handler installed at start-up writes a small report into the folder "crash_reports" under the
// storage folder as the process dies; a later start takes the reports into memory and removes
// the files (takePendingReports), and the crash-reporting client sends them once crash
// reporting is switched on in that run (CrashReportingClient::holdNativeCrashReports).

#include "core/time/date_time.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace velmo {

// One crash of an earlier run.
struct NativeCrashReport
{
    // The signal ("SIGSEGV") or the Windows exception ("EXCEPTION_ACCESS_VIOLATION").
    QString name;
    // The signal number or the exception code.
    qint64 code = 0;
    std::optional<DateTime> crashedAt;
    // The release of the run that crashed.
    QString release;
    // The address whose access faulted, "0x...", when the crash was a fault.
    std::optional<QString> faultAddress;
    // "0x..." addresses, the crashing code first.
    QStringList returnAddresses;

    bool operator==(const NativeCrashReport &) const = default;
    QString toString() const;
    // Reads a report file's text; none when it is empty or not a report (a header line, a name
    // and a code are needed; a report cut short keeps what it has).
    static std::optional<NativeCrashReport> parse(QByteArrayView text);
};

size_t qHash(const NativeCrashReport &record, size_t seed = 0) noexcept;

class NativeCrashHandler
{
public:
    // Installs the handlers of this process with a report file opened in the reports folder of
    // `storageFolder`, naming `release` in its reports. Gives none (and logs why) when the folder
    // or the file cannot be made or a handler is installed already.
    static std::unique_ptr<NativeCrashHandler> install(const QString &storageFolder,
                                                       const QString &release);
    // Restores the handlers that were there before and removes the unused report file.
    ~NativeCrashHandler();
    NativeCrashHandler(const NativeCrashHandler &) = delete;
    NativeCrashHandler &operator=(const NativeCrashHandler &) = delete;

    const QString &reportPath() const { return m_reportPath; }

    // `storageFolder`/crash_reports.
    static QString reportsFolder(const QString &storageFolder);
    // The reports that earlier runs left, oldest first; every report file of the folder is removed
    // (empty ones of runs that ended normally without teardown too), except the file of the
    // handler installed now.
    static QList<NativeCrashReport> takePendingReports(const QString &storageFolder);

private:
    explicit NativeCrashHandler(QString reportPath);

    QString m_reportPath;
};

} // namespace velmo
