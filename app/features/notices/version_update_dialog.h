#pragma once

// The update dialog: the new version, its description and release notes, and the button area.
// With a Windows installer address "Update Now" downloads the installer with a progress bar and
// starts it; otherwise it opens the download page in the browser (or copies its address when
// that fails). A forced update has no "Update Later". The dialog completes with true once the
// download page was handed on, false for "Update Later", none when closed otherwise.

#include "core/api_client/cancel_token.h"
#include "shared/models/announcement/app_version_info.h"
#include "shared/services/windows_updater_service.h"

#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QProgressBar;
class QHBoxLayout;

namespace velmo {

class Button;

enum class WindowsUpdatePhase { idle, downloading, launching, failed };

// What the dialog reaches outside itself.
struct VersionUpdateServices
{
    std::function<QCoro::Task<QString>(QString address, QString version, CancelToken cancel,
                                       InstallerProgressCallback onProgress)>
        downloadInstaller;
    std::function<void(const QString &path)> launchInstallerAndExit;
    // Whether the system can open the address, and opening it in the external browser.
    std::function<QCoro::Task<bool>(QUrl address)> canOpen;
    std::function<QCoro::Task<void>(QUrl address)> openExternal;
    std::function<void(const QString &text)> copyToClipboard;
};

// The button area's state while the dialog is shown.
struct VersionUpdateButtonState
{
    WindowsUpdatePhase phase = WindowsUpdatePhase::idle;
    // A fraction from 0 to 1; none while the size is unknown.
    std::optional<double> progress;

    bool operator==(const VersionUpdateButtonState &) const = default;
};

size_t qHash(const VersionUpdateButtonState &record, size_t seed = 0) noexcept;

struct VersionUpdateDialogMetrics
{
    static constexpr qreal kTitleSize = 20;
    static constexpr int kTitleIconSize = 22;
    static constexpr int kTitleIconGap = 8;
    static constexpr qreal kMaxHeightFactor = 0.72;
    static constexpr qreal kTextSize = 14;
    static constexpr qreal kVersionOpacity = 0.6;
    static constexpr qreal kDescriptionLineHeight = 1.5;
    static constexpr int kColumnGap = 12;
    static constexpr int kProgressHeight = 6;
    static constexpr int kProgressRadius = 4;
    static constexpr qreal kStatusSize = 13;
    static constexpr qreal kStatusOpacity = 0.7;
    static constexpr int kButtonGap = 12;
    static constexpr int kButtonsTop = 16;
};

class VersionUpdateDialog : public QWidget
{
    Q_OBJECT

public:
    VersionUpdateDialog(AppVersionInfo info, VersionUpdateServices services,
                        const QWidget *context);
    // A running download is cancelled with "dialog_dismissed".
    ~VersionUpdateDialog() override;

    static QCoro::Task<std::optional<bool>> show(const QWidget *context, AppVersionInfo info,
                                                 VersionUpdateServices services);

    // Windows auto-update: an installer address that is not blank.
    bool autoUpdate() const;
    const VersionUpdateButtonState &buttonState() const { return m_state; }

    // The parts of the button area shown now (null when hidden).
    Button *laterButton() const;
    Button *updateButton() const;
    Button *cancelDownloadButton() const;
    QProgressBar *progressBar() const;
    QLabel *statusLabel() const;

private:
    void render();
    void pressUpdate();
    void cancelDownload(const QString &reason);
    // Stores each fraction while the dialog is there.
    static InstallerProgressCallback
    progressReporter(std::shared_ptr<QPointer<VersionUpdateDialog>> alive);
    QCoro::Task<void> startWindowsUpdate();
    QCoro::Task<void> openDownloadPage();

    AppVersionInfo m_info;
    VersionUpdateServices m_services;
    VersionUpdateButtonState m_state;
    std::optional<CancelToken> m_cancel;
    QWidget *m_buttonArea;
    QWidget *m_buttons;
    QWidget *m_downloading;
    Button *m_later;
    Button *m_update;
    Button *m_cancelDownload;
    QProgressBar *m_progress;
    QLabel *m_status;
    std::shared_ptr<QPointer<VersionUpdateDialog>> m_alive;
};

} // namespace velmo
