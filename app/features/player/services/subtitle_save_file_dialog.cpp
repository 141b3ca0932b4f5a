#include "features/player/services/subtitle_save_file_dialog.h"

#include "core/async/async_event.h"

#include <QDir>
#include <QFileDialog>
#include <QPointer>

#include <memory>

namespace velmo {
namespace subtitle_save_detail {

// A dialog ends with an answer, or goes with its window without one: that counts as a cancel. The
// waiter holds the outcome, as the dialog may be gone when it resumes.
struct Outcome
{
    AsyncEvent ended;
    bool settled = false;
    bool gone = false;
    int result = QDialog::Rejected;
};

std::shared_ptr<Outcome> watch(QDialog *dialog)
{
    auto outcome = std::make_shared<Outcome>();
    const auto settle = [outcome](int result) {
        if (outcome->settled)
            return;
        outcome->settled = true;
        outcome->result = result;
        outcome->ended.notifyAll();
    };
    QObject::connect(dialog, &QDialog::finished, dialog, settle);
    QObject::connect(dialog, &QObject::destroyed, [outcome, settle] {
        outcome->gone = true;
        settle(QDialog::Rejected);
    });
    return outcome;
}

} // namespace subtitle_save_detail

SubtitleSaveFileDialog::SubtitleSaveFileDialog(std::function<QWidget *()> window)
    : m_window(std::move(window))
{}

QCoro::Task<std::optional<QString>>
SubtitleSaveFileDialog::pickSavePath(QString title, QString fileName, QString initialFolder)
{
    QWidget *window = m_window ? m_window() : nullptr;
    QPointer<QFileDialog> dialog = new QFileDialog(window, title);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    if (!initialFolder.isEmpty())
        dialog->setDirectory(initialFolder);
    dialog->selectFile(initialFolder.isEmpty() ? fileName : QDir(initialFolder).filePath(fileName));
    dialog->setWindowModality(window ? Qt::WindowModal : Qt::ApplicationModal);
    const auto outcome = subtitle_save_detail::watch(dialog.data());
    dialog->open();
    if (!outcome->settled)
        co_await outcome->ended.wait();
    // Gone with its window: the dialog is being destroyed and must not be touched.
    if (outcome->gone || !dialog)
        co_return std::nullopt;
    const int result = outcome->result;
    const QStringList chosen = dialog->selectedFiles();
    dialog->deleteLater();
    if (result != QDialog::Accepted || chosen.isEmpty() || chosen.first().isEmpty())
        co_return std::nullopt;
    co_return chosen.first();
}

} // namespace velmo
