#pragma once

// The labels of desktop shortcuts as the settings show them: "Ctrl+Shift+T", "Space", "Win+→",
// and an action's bindings joined as "← / A".

#include "shared/models/shortcut/desktop_shortcuts.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace velmo {

// What the labels need of the message catalog in force.
class DesktopShortcutMessages
{
public:
    virtual ~DesktopShortcutMessages() = default;
    // The Space key's label ("Space").
    virtual QString shortcutSpace() const = 0;
};

// The modifiers held, in the platform's order: "⌘", "⌃", "Option", "Shift" on macOS; "Ctrl",
// "Alt", "Shift", "Win" elsewhere.
QStringList shortcutModifierLabels(const DesktopShortcutBinding &binding,
                                   DesktopShortcutPlatform platform);

// The key's label: Space from the catalog, the arrows as "←", "→", "↑", "↓", any other key by
// Qt's name upper-cased ("T", "F4", "NUM 1").
QString shortcutKeyLabel(qint64 keyId, const DesktopShortcutMessages &messages);

// The modifier labels and the key's label joined with "+".
QString shortcutBindingLabel(const DesktopShortcutBinding &binding,
                             const DesktopShortcutMessages &messages,
                             DesktopShortcutPlatform platform);

// The labels of every binding in force joined with " / "; none when the action is unbound.
std::optional<QString> shortcutActionLabel(DesktopShortcutAction action,
                                           const DesktopShortcutBindings &bindings,
                                           const DesktopShortcutMessages &messages,
                                           DesktopShortcutPlatform platform);

} // namespace velmo
