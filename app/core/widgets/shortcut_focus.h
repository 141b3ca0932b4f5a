#pragma once

// Whether the keyboard focus is in a text field, where keys type text and shortcuts must not
// fire. Every shortcut handler of a screen asks this first.

class QWidget;

namespace velmo {

// True when the widget, or one of its ancestors, is an editable text: a line edit, text edit or
// spin box that is not read-only, or any widget that takes text input (input methods enabled).
bool isShortcutTextEditing(const QWidget *focus);
// The same for the application's focus widget; false without one.
bool isShortcutTextEditing();

} // namespace velmo
