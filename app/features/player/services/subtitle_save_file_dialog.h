#pragma once

// The program's save dialog for subtitle exports: the platform's file dialog in save mode, modal to
// the application's window, opened without blocking the event loop.

#include "core/services/subtitle_export_service.h"

#include <functional>

class QWidget;

namespace velmo {

class SubtitleSaveFileDialog final : public SubtitleSaveDialog
{
public:
    // `window` gives the window the dialog is modal to (none: a window of its own).
    explicit SubtitleSaveFileDialog(std::function<QWidget *()> window);

    QCoro::Task<std::optional<QString>> pickSavePath(QString title, QString fileName,
                                                     QString initialFolder) override;

private:
    std::function<QWidget *()> m_window;
};

} // namespace velmo
