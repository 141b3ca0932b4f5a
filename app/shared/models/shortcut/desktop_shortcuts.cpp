#include "shared/models/shortcut/desktop_shortcuts.h"

#include "core/utils/record_hash.h"
#include "core/utils/record_text.h"
#include "shared/models/shortcut/logical_key.h"

#include <QCoreApplication>
#include <QKeyEvent>

#include <algorithm>
#include <utility>

namespace velmo {

namespace {

struct ShortcutActionInfo
{
    QList<DesktopShortcutScope> scopes;
    qint64 defaultKey;
    std::optional<qint64> extraDefaultKey;
};

// The table of the actions, in declaration order; every default is the bare key.
const ShortcutActionInfo &shortcutInfoOf(DesktopShortcutAction action)
{
    static const QList<ShortcutActionInfo> table{
        {{DesktopShortcutScope::player, DesktopShortcutScope::listen, DesktopShortcutScope::book},
         logical_key::kSpace,
         std::nullopt},
        {{DesktopShortcutScope::player, DesktopShortcutScope::book},
         logical_key::kArrowLeft,
         std::nullopt},
        {{DesktopShortcutScope::player, DesktopShortcutScope::book},
         logical_key::kArrowRight,
         std::nullopt},
        {{DesktopShortcutScope::player}, logical_key::kArrowDown, std::nullopt},
        {{DesktopShortcutScope::listen}, logical_key::kArrowLeft, std::nullopt},
        {{DesktopShortcutScope::listen}, logical_key::kArrowRight, std::nullopt},
        {{DesktopShortcutScope::review}, logical_key::kSpace, std::nullopt},
        {{DesktopShortcutScope::review}, logical_key::kSpace, std::nullopt},
        {{DesktopShortcutScope::review}, logical_key::kKeyT, std::nullopt},
        {{DesktopShortcutScope::review}, logical_key::kDigit1, logical_key::kNumpad1},
        {{DesktopShortcutScope::review}, logical_key::kDigit2, logical_key::kNumpad2},
        {{DesktopShortcutScope::review}, logical_key::kDigit3, logical_key::kNumpad3},
        {{DesktopShortcutScope::review}, logical_key::kArrowLeft, logical_key::kKeyA},
        {{DesktopShortcutScope::review}, logical_key::kArrowRight, logical_key::kKeyD},
    };
    return table.at(qsizetype(action));
}

DesktopShortcutBinding bareShortcutKey(qint64 keyId)
{
    return DesktopShortcutBinding{.keyId = keyId};
}

bool shortcutsShareScope(DesktopShortcutAction first, DesktopShortcutAction second)
{
    const QList<DesktopShortcutScope> &scopes = shortcutInfoOf(second).scopes;
    return std::ranges::any_of(shortcutInfoOf(first).scopes,
                               [&](DesktopShortcutScope scope) { return scopes.contains(scope); });
}

bool isFlipAndPlaySource(DesktopShortcutAction first, DesktopShortcutAction second)
{
    return (first == DesktopShortcutAction::reviewFlip &&
            second == DesktopShortcutAction::reviewPlaySource) ||
           (first == DesktopShortcutAction::reviewPlaySource &&
            second == DesktopShortcutAction::reviewFlip);
}

// Calls `visit` with each binding in force for the action, in bindingsFor's order, until it
// returns true; without building a list.
template<typename Visit>
bool anyShortcutBindingInForce(DesktopShortcutAction action,
                               const DesktopShortcutBindings &bindings, Visit visit)
{
    if (const auto entry = bindings.constFind(action); entry != bindings.cend())
        return entry->has_value() && visit(**entry);
    const ShortcutActionInfo &info = shortcutInfoOf(action);
    if (visit(bareShortcutKey(info.defaultKey)))
        return true;
    return info.extraDefaultKey && visit(bareShortcutKey(*info.extraDefaultKey));
}

bool shortcutPressMatches(const DesktopShortcutBinding &binding,
                          const DesktopShortcutKeyPress &press)
{
    return binding == press.binding();
}

} // namespace

const json::EnumCodec<DesktopShortcutAction> &desktopShortcutActionCodec()
{
    static const json::EnumCodec<DesktopShortcutAction> codec(
        "DesktopShortcutAction",
        {
            {DesktopShortcutAction::playPause, "playPause", "playPause"},
            {DesktopShortcutAction::previousSentence, "previousSentence", "previousSentence"},
            {DesktopShortcutAction::nextSentence, "nextSentence", "nextSentence"},
            {DesktopShortcutAction::replaySentence, "replaySentence", "replaySentence"},
            {DesktopShortcutAction::seekBackward, "seekBackward", "seekBackward"},
            {DesktopShortcutAction::seekForward, "seekForward", "seekForward"},
            {DesktopShortcutAction::reviewFlip, "reviewFlip", "reviewFlip"},
            {DesktopShortcutAction::reviewPlaySource, "reviewPlaySource", "reviewPlaySource"},
            {DesktopShortcutAction::reviewTranslateSource, "reviewTranslateSource",
             "reviewTranslateSource"},
            {DesktopShortcutAction::reviewAgain, "reviewAgain", "reviewAgain"},
            {DesktopShortcutAction::reviewHard, "reviewHard", "reviewHard"},
            {DesktopShortcutAction::reviewGood, "reviewGood", "reviewGood"},
            {DesktopShortcutAction::reviewPreviousSource, "reviewPreviousSource",
             "reviewPreviousSource"},
            {DesktopShortcutAction::reviewNextSource, "reviewNextSource", "reviewNextSource"},
        });
    return codec;
}

const json::EnumCodec<DesktopShortcutScope> &desktopShortcutScopeCodec()
{
    static const json::EnumCodec<DesktopShortcutScope> codec(
        "DesktopShortcutScope", {
                                    {DesktopShortcutScope::player, "player", "player"},
                                    {DesktopShortcutScope::listen, "listen", "listen"},
                                    {DesktopShortcutScope::book, "book", "book"},
                                    {DesktopShortcutScope::review, "review", "review"},
                                });
    return codec;
}

const json::EnumCodec<DesktopShortcutError> &desktopShortcutErrorCodec()
{
    static const json::EnumCodec<DesktopShortcutError> codec(
        "DesktopShortcutError", {
                                    {DesktopShortcutError::reserved, "reserved", "reserved"},
                                    {DesktopShortcutError::conflict, "conflict", "conflict"},
                                });
    return codec;
}

QString desktopShortcutActionName(DesktopShortcutAction action)
{
    return desktopShortcutActionCodec().encode(action);
}

DesktopShortcutBinding DesktopShortcutBinding::fromJson(const json::Value &value)
{
    const json::ObjectReader in(value, "DesktopShortcutBinding");
    DesktopShortcutBinding binding;
    binding.keyId = in.required<qint64>("keyId");
    binding.control = in.valueOr<bool>("control", false);
    binding.alt = in.valueOr<bool>("alt", false);
    binding.shift = in.valueOr<bool>("shift", false);
    binding.meta = in.valueOr<bool>("meta", false);
    return binding;
}

json::Object DesktopShortcutBinding::toJson() const
{
    json::ObjectWriter out;
    out.set("keyId", keyId)
        .set("control", control)
        .set("alt", alt)
        .set("shift", shift)
        .set("meta", meta);
    return out.take();
}

QString DesktopShortcutBinding::toString() const
{
    return RecordText("DesktopShortcutBinding")
        .field("keyId", keyId)
        .field("control", control)
        .field("alt", alt)
        .field("shift", shift)
        .field("meta", meta)
        .take();
}

json::Object desktopShortcutBindingsToJson(const DesktopShortcutBindings &bindings)
{
    json::Object object;
    for (auto entry = bindings.cbegin(); entry != bindings.cend(); ++entry)
        object[json::fromQString(desktopShortcutActionName(entry.key()))] =
            json::toValue(entry.value());
    return object;
}

DesktopShortcutBindings desktopShortcutBindingsFromJson(const json::Value &value)
{
    DesktopShortcutBindings bindings;
    if (!value.is_object())
        return bindings;
    const json::Object &object = value.get_object();
    for (DesktopShortcutAction action : DesktopShortcuts::actions()) {
        const json::Value *member =
            object.if_contains(json::fromQString(desktopShortcutActionName(action)));
        if (!member)
            continue;
        if (member->is_null()) {
            bindings.insert(action, std::nullopt);
            continue;
        }
        if (!member->is_object())
            continue;
        DesktopShortcutBinding binding;
        try {
            binding = DesktopShortcutBinding::fromJson(*member);
        } catch (const json::TypeError &) {
            continue;
        }
        if (!logical_key::isKnown(binding.keyId) || DesktopShortcuts::isModifier(binding.keyId))
            continue;
        bindings.insert(action, binding);
    }
    return bindings;
}

QString toString(const DesktopShortcutBindings &bindings)
{
    QString text = QStringLiteral("{");
    for (auto entry = bindings.cbegin(); entry != bindings.cend(); ++entry) {
        if (entry != bindings.cbegin())
            text += QStringLiteral(", ");
        text += desktopShortcutActionName(entry.key()) + QStringLiteral(": ");
        appendDebug(text, entry.value());
    }
    return text + QLatin1Char('}');
}

DesktopShortcutKeyPress DesktopShortcutKeyPress::fromKeyEvent(const QKeyEvent &event)
{
    const Qt::KeyboardModifiers modifiers = event.modifiers();
    const bool keypad = modifiers.testFlag(Qt::KeypadModifier);
    DesktopShortcutKeyPress press;
    press.keyId = logical_key::fromQtKey(event.key(), keypad);
#ifdef Q_OS_WIN
    // Qt names the character the layout types (Shift+1 is "!"); the virtual key of a letter or
    // digit is the key itself.
    const quint32 virtualKey = event.nativeVirtualKey();
    if (!keypad && virtualKey >= 0x30 && virtualKey <= 0x39)
        press.keyId = virtualKey;
    else if (!keypad && virtualKey >= 0x41 && virtualKey <= 0x5A)
        press.keyId = virtualKey + (logical_key::kKeyA - 0x41);
#endif
    press.control = modifiers.testFlag(Qt::ControlModifier);
    press.alt = modifiers.testFlag(Qt::AltModifier);
    press.shift = modifiers.testFlag(Qt::ShiftModifier);
    press.meta = modifiers.testFlag(Qt::MetaModifier);
#ifdef Q_OS_MACOS
    // Qt reports Command as Control there unless told not to.
    if (!QCoreApplication::testAttribute(Qt::AA_MacDontSwapCtrlAndMeta))
        std::swap(press.control, press.meta);
#endif
    return press;
}

DesktopShortcutBinding DesktopShortcutKeyPress::binding() const
{
    return DesktopShortcutBinding{keyId, control, alt, shift, meta};
}

QString DesktopShortcutKeyPress::toString() const
{
    return RecordText("DesktopShortcutKeyPress")
        .field("keyId", keyId)
        .field("control", control)
        .field("alt", alt)
        .field("shift", shift)
        .field("meta", meta)
        .take();
}

QString DesktopShortcutProblem::toString() const
{
    return RecordText("DesktopShortcutProblem")
        .field("other", other, desktopShortcutActionCodec())
        .field("error", error, desktopShortcutErrorCodec())
        .take();
}

const QList<DesktopShortcutAction> &DesktopShortcuts::actions()
{
    static const QList<DesktopShortcutAction> all = [] {
        QList<DesktopShortcutAction> list;
        for (const auto &[action, name] : desktopShortcutActionCodec().names())
            list.append(action);
        return list;
    }();
    return all;
}

const QList<DesktopShortcutScope> &DesktopShortcuts::scopes(DesktopShortcutAction action)
{
    return shortcutInfoOf(action).scopes;
}

DesktopShortcutBinding DesktopShortcuts::defaultBinding(DesktopShortcutAction action)
{
    return bareShortcutKey(shortcutInfoOf(action).defaultKey);
}

std::optional<DesktopShortcutBinding>
DesktopShortcuts::extraDefaultBinding(DesktopShortcutAction action)
{
    const ShortcutActionInfo &info = shortcutInfoOf(action);
    if (!info.extraDefaultKey)
        return std::nullopt;
    return bareShortcutKey(*info.extraDefaultKey);
}

QList<DesktopShortcutAction> DesktopShortcuts::actionsFor(DesktopShortcutScope scope)
{
    QList<DesktopShortcutAction> live;
    for (DesktopShortcutAction action : actions()) {
        if (shortcutInfoOf(action).scopes.contains(scope))
            live.append(action);
    }
    return live;
}

std::optional<DesktopShortcutBinding>
DesktopShortcuts::bindingFor(DesktopShortcutAction action, const DesktopShortcutBindings &bindings)
{
    if (const auto entry = bindings.constFind(action); entry != bindings.cend())
        return *entry;
    return defaultBinding(action);
}

QList<DesktopShortcutBinding> DesktopShortcuts::bindingsFor(DesktopShortcutAction action,
                                                            const DesktopShortcutBindings &bindings)
{
    QList<DesktopShortcutBinding> inForce;
    anyShortcutBindingInForce(action, bindings, [&](const DesktopShortcutBinding &binding) {
        inForce.append(binding);
        return false;
    });
    return inForce;
}

std::optional<DesktopShortcutAction>
DesktopShortcuts::match(qint64 keyId, bool control, bool alt, bool shift, bool meta,
                        const DesktopShortcutBindings &bindings, DesktopShortcutScope scope)
{
    const DesktopShortcutBinding pressed{keyId, control, alt, shift, meta};
    for (DesktopShortcutAction action : actions()) {
        if (!shortcutInfoOf(action).scopes.contains(scope))
            continue;
        if (anyShortcutBindingInForce(action, bindings, [&](const DesktopShortcutBinding &binding) {
                return binding == pressed;
            }))
            return action;
    }
    return std::nullopt;
}

std::optional<DesktopShortcutAction>
DesktopShortcuts::match(const DesktopShortcutKeyPress &press,
                        const DesktopShortcutBindings &bindings, DesktopShortcutScope scope)
{
    return match(press.keyId, press.control, press.alt, press.shift, press.meta, bindings, scope);
}

std::optional<DesktopShortcutProblem> DesktopShortcuts::validate(
    DesktopShortcutAction action, const std::optional<DesktopShortcutBinding> &binding,
    const DesktopShortcutBindings &bindings, DesktopShortcutPlatform platform)
{
    if (!binding)
        return std::nullopt;
    if (isReserved(*binding, platform))
        return DesktopShortcutProblem{std::nullopt, DesktopShortcutError::reserved};
    const QList<DesktopShortcutBinding> candidates = *binding == defaultBinding(action)
                                                         ? bindingsFor(action, {})
                                                         : QList<DesktopShortcutBinding>{*binding};
    for (DesktopShortcutAction other : actions()) {
        if (other == action || isFlipAndPlaySource(action, other) ||
            !shortcutsShareScope(action, other))
            continue;
        if (anyShortcutBindingInForce(other, bindings, [&](const DesktopShortcutBinding &inForce) {
                return candidates.contains(inForce);
            }))
            return DesktopShortcutProblem{other, DesktopShortcutError::conflict};
    }
    return std::nullopt;
}

bool DesktopShortcuts::isModifier(qint64 keyId)
{
    return keyId >= logical_key::kControlLeft && keyId <= logical_key::kMetaRight;
}

bool DesktopShortcuts::isReserved(const DesktopShortcutBinding &binding,
                                  DesktopShortcutPlatform platform)
{
    using namespace logical_key;
    const qint64 key = binding.keyId;
    if (!isKnown(key) || isModifier(key))
        return true;
    if (QList<qint64>{kEscape, kTab, kEnter, kNumpadEnter, kBackspace, kDelete, kCapsLock}.contains(
            key))
        return true;

    const bool macOS = platform == DesktopShortcutPlatform::macOS;
    const bool primary = macOS ? binding.meta : binding.control;
    const bool secondary = macOS ? binding.control : binding.meta;
    if (primary && !binding.alt && !secondary) {
        if (!binding.shift && QList<qint64>{kKeyA, kKeyC, kKeyV, kKeyX, kKeyZ, kKeyY}.contains(key))
            return true;
        if (binding.shift && (key == kKeyZ || key == kKeyV))
            return true;
    }
    if (macOS) {
        if (binding.meta && QList<qint64>{kKeyQ, kKeyW, kKeyH, kKeyM, kSpace}.contains(key))
            return true;
    } else if (binding.meta || (binding.alt && (key == kF4 || key == kSpace))) {
        return true;
    }
    return binding.control && key == kSpace;
}

DesktopShortcutPlatform DesktopShortcuts::hostPlatform()
{
#if defined(Q_OS_MACOS)
    return DesktopShortcutPlatform::macOS;
#elif defined(Q_OS_WIN)
    return DesktopShortcutPlatform::windows;
#else
    return DesktopShortcutPlatform::linuxDesktop;
#endif
}

std::optional<DesktopShortcutAction> matchDesktopShortcut(const DesktopShortcutBindings &bindings,
                                                          DesktopShortcutScope scope,
                                                          const QKeyEvent &event)
{
    return DesktopShortcuts::match(DesktopShortcutKeyPress::fromKeyEvent(event), bindings, scope);
}

bool matchesDesktopShortcutAction(const DesktopShortcutBindings &bindings,
                                  DesktopShortcutAction action, const QKeyEvent &event)
{
    if (event.type() != QEvent::KeyPress || event.isAutoRepeat())
        return false;
    const DesktopShortcutKeyPress press = DesktopShortcutKeyPress::fromKeyEvent(event);
    return anyShortcutBindingInForce(action, bindings, [&](const DesktopShortcutBinding &binding) {
        return shortcutPressMatches(binding, press);
    });
}

VELMO_RECORD_HASH(DesktopShortcutBinding)
VELMO_RECORD_HASH(DesktopShortcutKeyPress)
VELMO_RECORD_HASH(DesktopShortcutProblem)

} // namespace velmo
