// The program's save dialog for subtitle exports, offscreen: it opens modal to the given window in
// the given folder with the suggested name, answers the chosen path, and none when cancelled or
// when its window goes.

#include "features/player/services/subtitle_save_file_dialog.h"
#include "support/await_task.h"

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace velmo::testing {
namespace {

QFileDialog *openDialog()
{
    QFileDialog *found = nullptr;
    const bool shown = QTest::qWaitFor([&found] {
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (auto *dialog = qobject_cast<QFileDialog *>(widget); dialog && dialog->isVisible())
                found = dialog;
        return found != nullptr;
    });
    return shown ? found : nullptr;
}

class SubtitleSaveDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        window = std::make_unique<QWidget>();
        window->resize(800, 600);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    QTemporaryDir folder;
    std::unique_ptr<QWidget> window;
    SubtitleSaveFileDialog dialog{[this] { return window.get(); }};
};

TEST_F(SubtitleSaveDialogTest, AnswersThePathChosenInTheGivenFolder)
{
    auto chosen = std::make_shared<detail::Settled<std::optional<QString>>>();
    detail::settleInto(dialog.pickSavePath(QStringLiteral("Export Script"),
                                           QStringLiteral("Lesson 1.srt"), folder.path()),
                       chosen);
    QFileDialog *shown = openDialog();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->windowTitle(), QStringLiteral("Export Script"));
    EXPECT_EQ(shown->parentWidget(), window.get());
    EXPECT_EQ(shown->acceptMode(), QFileDialog::AcceptSave);
    EXPECT_EQ(shown->directory().absolutePath(), QDir(folder.path()).absolutePath());
    // The suggested name stands in the name field; accepting takes it.
    auto *nameField = shown->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(nameField, nullptr);
    EXPECT_EQ(nameField->text(), QStringLiteral("Lesson 1.srt"));
    static_cast<QDialog *>(shown)->accept();
    ASSERT_TRUE(detail::waitForSettled(*chosen, 5000));
    ASSERT_TRUE(chosen->value.has_value());
    EXPECT_EQ(*chosen->value, QDir(folder.path()).filePath(QStringLiteral("Lesson 1.srt")));
}

TEST_F(SubtitleSaveDialogTest, ACancelOrAClosedWindowAnswersNone)
{
    auto cancelled = std::make_shared<detail::Settled<std::optional<QString>>>();
    detail::settleInto(dialog.pickSavePath(QStringLiteral("Export Script"), QStringLiteral("a.txt"),
                                           folder.path()),
                       cancelled);
    QFileDialog *shown = openDialog();
    ASSERT_NE(shown, nullptr);
    static_cast<QDialog *>(shown)->reject();
    ASSERT_TRUE(detail::waitForSettled(*cancelled, 5000));
    ASSERT_TRUE(cancelled->value.has_value());
    EXPECT_FALSE(cancelled->value->has_value());

    auto orphaned = std::make_shared<detail::Settled<std::optional<QString>>>();
    detail::settleInto(dialog.pickSavePath(QStringLiteral("Export Script"), QStringLiteral("a.txt"),
                                           folder.path()),
                       orphaned);
    ASSERT_NE(openDialog(), nullptr);
    window.reset();
    ASSERT_TRUE(detail::waitForSettled(*orphaned, 5000));
    ASSERT_TRUE(orphaned->value.has_value());
    EXPECT_FALSE(orphaned->value->has_value());
}

} // namespace
} // namespace velmo::testing
