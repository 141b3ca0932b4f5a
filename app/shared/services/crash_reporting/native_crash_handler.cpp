#include "shared/services/crash_reporting/native_crash_handler.h"

#include "core/logging/log.h"
#include "core/utils/record_hash.h"
#include "core/utils/record_text.h"
#include "shared/services/crash_reporting/crash_reporting_log.h"
#include "shared/services/crash_reporting/native_crash_platform.h"

#include <QDir>
#include <QFile>
#include <QUuid>

#include <algorithm>

namespace velmo {

namespace {

const char kReportExtension[] = ".crash";

// The report file of the handler installed now, which takePendingReports leaves alone.
QString &installedReportPath()
{
    static QString path;
    return path;
}

native_crash::NativePath nativePath(const QString &path)
{
#ifdef _WIN32
    return QDir::toNativeSeparators(path).toStdWString();
#else
    return QFile::encodeName(path).toStdString();
#endif
}

bool isHexAddress(const QString &text)
{
    if (!text.startsWith(QLatin1String("0x")) || text.size() < 3)
        return false;
    bool isNumber = false;
    text.mid(2).toULongLong(&isNumber, 16);
    return isNumber;
}

} // namespace

QString NativeCrashReport::toString() const
{
    return RecordText("NativeCrashReport")
        .field("name", name)
        .field("code", code)
        .field("crashedAt", crashedAt)
        .field("release", release)
        .field("faultAddress", faultAddress)
        .field("returnAddresses", returnAddresses)
        .take();
}

std::optional<NativeCrashReport> NativeCrashReport::parse(QByteArrayView text)
{
    const QList<QByteArray> lines = text.toByteArray().split('\n');
    if (lines.isEmpty() || lines.first() != QByteArrayView(native_crash::kReportHeader))
        return std::nullopt;
    NativeCrashReport report;
    bool hasCode = false;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArrayView line(lines.at(i));
        const qsizetype blank = line.indexOf(' ');
        if (blank <= 0)
            continue;
        const QByteArrayView key = line.first(blank);
        const QString value = QString::fromUtf8(line.sliced(blank + 1));
        bool isNumber = false;
        if (key == "name") {
            report.name = value;
        } else if (key == "code") {
            report.code = value.toLongLong(&isNumber);
            hasCode = isNumber;
        } else if (key == "time_ms") {
            const qint64 ms = value.toLongLong(&isNumber);
            if (isNumber)
                report.crashedAt = DateTime::fromMillisecondsSinceEpoch(ms, true);
        } else if (key == "release") {
            report.release = value;
        } else if (key == "fault" && isHexAddress(value)) {
            report.faultAddress = value;
        } else if (key == "frame" && isHexAddress(value)) {
            report.returnAddresses.append(value);
        }
    }
    if (report.name.isEmpty() || !hasCode)
        return std::nullopt;
    return report;
}

VELMO_RECORD_HASH(NativeCrashReport)

NativeCrashHandler::NativeCrashHandler(QString reportPath)
    : m_reportPath(std::move(reportPath))
{}

std::unique_ptr<NativeCrashHandler> NativeCrashHandler::install(const QString &storageFolder,
                                                                const QString &release)
{
    const QString folder = reportsFolder(storageFolder);
    if (!QDir().mkpath(folder)) {
        qCWarning(lcCrashReporting).noquote()
            << logEvent(QStringLiteral("native_crash_handler_not_installed"),
                        {{QStringLiteral("reason"), QStringLiteral("no folder")},
                         {QStringLiteral("folder"), folder}});
        return nullptr;
    }
    const QString path = QDir(folder).filePath(QUuid::createUuid().toString(QUuid::Id128) +
                                               QLatin1String(kReportExtension));
    if (!native_crash::installHandlers(nativePath(path), release.toStdString())) {
        qCWarning(lcCrashReporting).noquote()
            << logEvent(QStringLiteral("native_crash_handler_not_installed"),
                        {{QStringLiteral("reason"), QStringLiteral("installed already or no file")},
                         {QStringLiteral("path"), path}});
        return nullptr;
    }
    installedReportPath() = path;
    return std::unique_ptr<NativeCrashHandler>(new NativeCrashHandler(path));
}

NativeCrashHandler::~NativeCrashHandler()
{
    native_crash::uninstallHandlers();
    installedReportPath().clear();
    QFile file(m_reportPath);
    if (file.size() == 0)
        file.remove();
}

QString NativeCrashHandler::reportsFolder(const QString &storageFolder)
{
    return QDir(storageFolder).filePath(QStringLiteral("crash_reports"));
}

QList<NativeCrashReport> NativeCrashHandler::takePendingReports(const QString &storageFolder)
{
    const QDir folder(reportsFolder(storageFolder));
    QList<NativeCrashReport> reports;
    const QStringList names = folder.entryList(
        {QStringLiteral("*") + QLatin1String(kReportExtension)}, QDir::Files, QDir::Name);
    for (const QString &name : names) {
        const QString path = folder.filePath(name);
        if (path == installedReportPath())
            continue;
        QFile file(path);
        if (file.open(QIODevice::ReadOnly)) {
            const QByteArray text = file.readAll();
            file.close();
            if (auto report = NativeCrashReport::parse(text))
                reports.append(*report);
            else if (!text.isEmpty())
                qCWarning(lcCrashReporting).noquote()
                    << logEvent(QStringLiteral("native_crash_report_unreadable"),
                                {{QStringLiteral("file"), name}});
        }
        file.remove();
    }
    std::stable_sort(reports.begin(), reports.end(), [](const auto &a, const auto &b) {
        return a.crashedAt.value_or(DateTime()).isBefore(b.crashedAt.value_or(DateTime()));
    });
    return reports;
}

} // namespace velmo
