#pragma once

// Desktop keyboard shortcuts: the fixed actions, the scopes (screens) each one is live in, their
// default keys, the user's changed bindings with their stored JSON form, matching a key press to
// an action, and the validation of a new binding. Everything here is a pure function of a key
// press, a bindings map and the target platform; the holder of the app configuration keeps the
// map, and each screen's key handler asks `DesktopShortcuts::match` (or `matchDesktopShortcut`
// with the event) for its own scope, and not while the focus is in a text field
// (`isShortcutTextEditing`, core/widgets/shortcut_focus.h).

#include "core/json/json_reader.h"
#include "core/json/json_writer.h"

#include <QList>
#include <QMap>
#include <QString>

#include <optional>

class QKeyEvent;

namespace velmo {

// The screens whose key handlers use the shortcuts, in declaration order.
enum class DesktopShortcutScope { player, listen, book, review };

// In declaration order, which is the order of matching and of validation. The value names are the
// keys of the stored bindings map.
enum class DesktopShortcutAction {
    playPause,
    previousSentence,
    nextSentence,
    replaySentence,
    seekBackward,
    seekForward,
    reviewFlip,
    reviewPlaySource,
    reviewTranslateSource,
    reviewAgain,
    reviewHard,
    reviewGood,
    reviewPreviousSource,
    reviewNextSource,
};

enum class DesktopShortcutError { reserved, conflict };

// The platform whose modifier rules and labels apply: macOS puts Command where the others put
// Control.
enum class DesktopShortcutPlatform { windows, macOS, linuxDesktop };

const json::EnumCodec<DesktopShortcutAction> &desktopShortcutActionCodec();
const json::EnumCodec<DesktopShortcutScope> &desktopShortcutScopeCodec();
const json::EnumCodec<DesktopShortcutError> &desktopShortcutErrorCodec();

// "playPause": the action's key in the stored map.
QString desktopShortcutActionName(DesktopShortcutAction action);

// One key combination: a logical key id (shared/models/shortcut/logical_key.h) and the four
// modifiers held with it.
struct DesktopShortcutBinding
{
    qint64 keyId = 0;
    bool control = false;
    bool alt = false;
    bool shift = false;
    // The Windows key (Command on macOS).
    bool meta = false;

    bool operator==(const DesktopShortcutBinding &) const = default;
    // `keyId` must be a number (a fraction is cut off); a modifier that is absent or null is
    // false. Throws json::TypeError otherwise.
    static DesktopShortcutBinding fromJson(const json::Value &value);
    json::Object toJson() const;
    QString toString() const;
};

size_t qHash(const DesktopShortcutBinding &record, size_t seed = 0) noexcept;

// The user's changed bindings: an action without an entry has its defaults, an entry with a
// binding replaces all of them, an entry with none unbinds the action. Kept in declaration order.
using DesktopShortcutBindings = QMap<DesktopShortcutAction, std::optional<DesktopShortcutBinding>>;

// The stored form: an object with the action names as keys and each binding's object or null.
json::Object desktopShortcutBindingsToJson(const DesktopShortcutBindings &bindings);
// The tolerant reader of the stored form; it never fails. A value that is no object gives the
// empty map. Of the members named after an action, null unbinds the action; a binding that cannot
// be read, or whose key is unknown or a bare modifier, is left out (the action keeps its
// defaults), and so is a member that is no object. Other members are ignored.
DesktopShortcutBindings desktopShortcutBindingsFromJson(const json::Value &value);
// "{playPause: DesktopShortcutBinding(...), reviewAgain: null}", in declaration order.
QString toString(const DesktopShortcutBindings &bindings);

// A key press as the shortcuts see it: the logical key and the modifiers held.
struct DesktopShortcutKeyPress
{
    qint64 keyId = 0;
    bool control = false;
    bool alt = false;
    bool shift = false;
    bool meta = false;

    // The event's key (logical_key::fromQtKey; on Windows a letter or digit key is taken from the
    // virtual key, so Shift+1 is the key 1 whatever the layout types) and its modifiers.
    static DesktopShortcutKeyPress fromKeyEvent(const QKeyEvent &event);
    // The binding that this press would set in the settings dialog.
    DesktopShortcutBinding binding() const;

    bool operator==(const DesktopShortcutKeyPress &) const = default;
    QString toString() const;
};

size_t qHash(const DesktopShortcutKeyPress &record, size_t seed = 0) noexcept;

// What a new binding runs into: `reserved` (no other action), or `conflict` with another action
// of a shared scope.
struct DesktopShortcutProblem
{
    std::optional<DesktopShortcutAction> other;
    DesktopShortcutError error = DesktopShortcutError::reserved;

    bool operator==(const DesktopShortcutProblem &) const = default;
    QString toString() const;
};

size_t qHash(const DesktopShortcutProblem &record, size_t seed = 0) noexcept;

class DesktopShortcuts
{
public:
    // The 14 actions in declaration order.
    static const QList<DesktopShortcutAction> &actions();
    // The scopes the action is live in.
    static const QList<DesktopShortcutScope> &scopes(DesktopShortcutAction action);
    // The bare key every action has by default.
    static DesktopShortcutBinding defaultBinding(DesktopShortcutAction action);
    // The second default some review actions have (Numpad 1, A, ...), counted only while the
    // user has no entry for the action.
    static std::optional<DesktopShortcutBinding> extraDefaultBinding(DesktopShortcutAction action);
    // The actions live in the scope, in declaration order.
    static QList<DesktopShortcutAction> actionsFor(DesktopShortcutScope scope);

    // The user's entry when there is one (none when unbound), else the default binding.
    static std::optional<DesktopShortcutBinding>
    bindingFor(DesktopShortcutAction action, const DesktopShortcutBindings &bindings);
    // Every binding in force: none when unbound, the user's one, or the default followed by the
    // extra default.
    static QList<DesktopShortcutBinding> bindingsFor(DesktopShortcutAction action,
                                                     const DesktopShortcutBindings &bindings);

    // The first action of the scope (in declaration order) with a binding on this key and exactly
    // these modifiers: Space in the review scope is reviewFlip, not reviewPlaySource.
    static std::optional<DesktopShortcutAction> match(qint64 keyId, bool control, bool alt,
                                                      bool shift, bool meta,
                                                      const DesktopShortcutBindings &bindings,
                                                      DesktopShortcutScope scope);
    static std::optional<DesktopShortcutAction> match(const DesktopShortcutKeyPress &press,
                                                      const DesktopShortcutBindings &bindings,
                                                      DesktopShortcutScope scope);

    // Whether the action may take the binding (none clears it, which is always allowed): a
    // reserved binding is `reserved`; a binding in force for another action of a shared scope is
    // a `conflict` with the first such action. reviewFlip and reviewPlaySource may share a key.
    // Setting an action back to its default also checks its extra default.
    static std::optional<DesktopShortcutProblem>
    validate(DesktopShortcutAction action, const std::optional<DesktopShortcutBinding> &binding,
             const DesktopShortcutBindings &bindings, DesktopShortcutPlatform platform);

    // The eight modifier keys, left and right.
    static bool isModifier(qint64 keyId);
    // A binding no action may take: an unknown key, a bare modifier, the editing and navigation
    // keys (Escape, Tab, Enter, numpad Enter, Backspace, Delete, Caps Lock) with any modifiers,
    // the editing combinations (primary modifier with A, C, V, X, Z, Y; with Shift, Z and V), and
    // the system's own: on macOS Command with Q, W, H, M or Space; elsewhere any combination with
    // the Windows key, Alt+F4 and Alt+Space; everywhere Control+Space.
    static bool isReserved(const DesktopShortcutBinding &binding, DesktopShortcutPlatform platform);

    // The platform this program runs on.
    static DesktopShortcutPlatform hostPlatform();
};

// The action the key event triggers in the scope, with the user's bindings.
std::optional<DesktopShortcutAction> matchDesktopShortcut(const DesktopShortcutBindings &bindings,
                                                          DesktopShortcutScope scope,
                                                          const QKeyEvent &event);
// Whether the event, a key press that is no auto-repeat, has the key and modifiers of one of the
// action's bindings in force; scopes play no part.
bool matchesDesktopShortcutAction(const DesktopShortcutBindings &bindings,
                                  DesktopShortcutAction action, const QKeyEvent &event);

} // namespace velmo
