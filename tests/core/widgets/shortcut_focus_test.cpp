// Shortcuts stay quiet while the focus is in a text field, wherever that field is.

#include "core/widgets/shortcut_focus.h"
#include "support/wait_until.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTextEdit>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

using namespace velmo;

TEST(ShortcutFocus, EditableTextFieldsAndTheirInsides)
{
    QWidget page;
    auto *line = new QLineEdit(&page);
    auto *readOnlyLine = new QLineEdit(&page);
    readOnlyLine->setReadOnly(true);
    auto *text = new QTextEdit(&page);
    auto *readOnlyText = new QTextEdit(&page);
    readOnlyText->setReadOnly(true);
    auto *plain = new QPlainTextEdit(&page);
    auto *spin = new QSpinBox(&page);
    auto *button = new QPushButton(&page);

    EXPECT_TRUE(isShortcutTextEditing(line));
    EXPECT_FALSE(isShortcutTextEditing(readOnlyLine));
    EXPECT_TRUE(isShortcutTextEditing(text));
    EXPECT_TRUE(isShortcutTextEditing(text->viewport()));
    EXPECT_FALSE(isShortcutTextEditing(readOnlyText));
    EXPECT_FALSE(isShortcutTextEditing(readOnlyText->viewport()));
    EXPECT_TRUE(isShortcutTextEditing(plain));
    EXPECT_TRUE(isShortcutTextEditing(spin));
    EXPECT_FALSE(isShortcutTextEditing(button));
    EXPECT_FALSE(isShortcutTextEditing(&page));
    EXPECT_FALSE(isShortcutTextEditing(nullptr));
}

TEST(ShortcutFocus, FollowsTheFocusIntoADialogOverThePage)
{
    QWidget page;
    auto *pageButton = new QPushButton(QStringLiteral("play"), &page);
    page.show();

    QDialog dialog(&page);
    auto *layout = new QVBoxLayout(&dialog);
    auto *field = new QLineEdit(&dialog);
    auto *dialogButton = new QPushButton(QStringLiteral("ok"), &dialog);
    layout->addWidget(field);
    layout->addWidget(dialogButton);
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(velmo::testing::waitUntil([&] { return QApplication::activeWindow() == &dialog; }));

    field->setFocus();
    EXPECT_TRUE(isShortcutTextEditing());
    dialogButton->setFocus();
    EXPECT_FALSE(isShortcutTextEditing());

    dialog.close();
    page.activateWindow();
    ASSERT_TRUE(velmo::testing::waitUntil([&] { return QApplication::activeWindow() == &page; }));
    pageButton->setFocus();
    EXPECT_FALSE(isShortcutTextEditing());
}
