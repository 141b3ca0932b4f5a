#include "core/widgets/shortcut_focus.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace velmo {

namespace {

bool isEditableText(const QWidget *widget)
{
    if (const auto *line = qobject_cast<const QLineEdit *>(widget))
        return !line->isReadOnly();
    if (const auto *text = qobject_cast<const QTextEdit *>(widget))
        return !text->isReadOnly();
    if (const auto *plain = qobject_cast<const QPlainTextEdit *>(widget))
        return !plain->isReadOnly();
    if (const auto *spin = qobject_cast<const QAbstractSpinBox *>(widget))
        return !spin->isReadOnly();
    return widget->testAttribute(Qt::WA_InputMethodEnabled);
}

} // namespace

bool isShortcutTextEditing(const QWidget *focus)
{
    for (const QWidget *widget = focus; widget; widget = widget->parentWidget()) {
        if (isEditableText(widget))
            return true;
    }
    return false;
}

bool isShortcutTextEditing()
{
    return isShortcutTextEditing(QApplication::focusWidget());
}

} // namespace velmo
