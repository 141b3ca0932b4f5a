#include "shared/models/shortcut/desktop_shortcut_labels.h"

#include "shared/models/shortcut/logical_key.h"

namespace velmo {

QStringList shortcutModifierLabels(const DesktopShortcutBinding &binding,
                                   DesktopShortcutPlatform platform)
{
    QStringList labels;
    if (platform == DesktopShortcutPlatform::macOS) {
        if (binding.meta)
            labels.append(QStringLiteral("⌘"));
        if (binding.control)
            labels.append(QStringLiteral("⌃"));
        if (binding.alt)
            labels.append(QStringLiteral("Option"));
        if (binding.shift)
            labels.append(QStringLiteral("Shift"));
        return labels;
    }
    if (binding.control)
        labels.append(QStringLiteral("Ctrl"));
    if (binding.alt)
        labels.append(QStringLiteral("Alt"));
    if (binding.shift)
        labels.append(QStringLiteral("Shift"));
    if (binding.meta)
        labels.append(QStringLiteral("Win"));
    return labels;
}

QString shortcutKeyLabel(qint64 keyId, const DesktopShortcutMessages &messages)
{
    switch (keyId) {
    case logical_key::kSpace:
        return messages.shortcutSpace();
    case logical_key::kArrowLeft:
        return QStringLiteral("←");
    case logical_key::kArrowRight:
        return QStringLiteral("→");
    case logical_key::kArrowUp:
        return QStringLiteral("↑");
    case logical_key::kArrowDown:
        return QStringLiteral("↓");
    default:
        return logical_key::qtLabel(keyId);
    }
}

QString shortcutBindingLabel(const DesktopShortcutBinding &binding,
                             const DesktopShortcutMessages &messages,
                             DesktopShortcutPlatform platform)
{
    QStringList parts = shortcutModifierLabels(binding, platform);
    parts.append(shortcutKeyLabel(binding.keyId, messages));
    return parts.join(u'+');
}

std::optional<QString> shortcutActionLabel(DesktopShortcutAction action,
                                           const DesktopShortcutBindings &bindings,
                                           const DesktopShortcutMessages &messages,
                                           DesktopShortcutPlatform platform)
{
    const QList<DesktopShortcutBinding> inForce = DesktopShortcuts::bindingsFor(action, bindings);
    if (inForce.isEmpty())
        return std::nullopt;
    QStringList labels;
    for (const DesktopShortcutBinding &binding : inForce)
        labels.append(shortcutBindingLabel(binding, messages, platform));
    return labels.join(QStringLiteral(" / "));
}

} // namespace velmo
