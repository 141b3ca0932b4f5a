// Desktop shortcuts: matching a key press in a scope, validating a new binding, the tolerant
// reader of the stored bindings, the labels, and key events turned into logical keys.

#include "model_test_support.h"
#include "shared/models/shortcut/desktop_shortcut_labels.h"
#include "shared/models/shortcut/desktop_shortcuts.h"
#include "shared/models/shortcut/logical_key.h"

#include <QKeyEvent>

#include <gtest/gtest.h>

using namespace velmo;
using namespace velmo::testing;
namespace key = velmo::logical_key;

using Action = DesktopShortcutAction;
using Scope = DesktopShortcutScope;
using Platform = DesktopShortcutPlatform;

namespace {

enum Modifier { none = 0, ctrl = 1, alt = 2, shift = 4, meta = 8 };

DesktopShortcutBinding bind(qint64 keyId, int modifiers = none)
{
    return DesktopShortcutBinding{keyId, (modifiers & ctrl) != 0, (modifiers & alt) != 0,
                                  (modifiers & shift) != 0, (modifiers & meta) != 0};
}

QString nameOf(const std::optional<Action> &action)
{
    return action ? desktopShortcutActionName(*action) : QStringLiteral("none");
}

QString textOf(const std::optional<DesktopShortcutProblem> &problem)
{
    return problem ? problem->toString() : QStringLiteral("none");
}

DesktopShortcutProblem conflictWith(Action other)
{
    return DesktopShortcutProblem{other, DesktopShortcutError::conflict};
}

const DesktopShortcutProblem kReserved{std::nullopt, DesktopShortcutError::reserved};

class Messages final : public DesktopShortcutMessages
{
public:
    explicit Messages(QString space)
        : m_space(std::move(space))
    {}
    QString shortcutSpace() const override { return m_space; }

private:
    QString m_space;
};

} // namespace

TEST(DesktopShortcuts, MatchesTheFirstActionOfTheScopeWithExactlyTheseModifiers)
{
    const DesktopShortcutBindings defaults;
    const DesktopShortcutBindings reviewAgainOnQ{{Action::reviewAgain, bind(key::kKeyQ)}};
    const DesktopShortcutBindings playPauseUnbound{{Action::playPause, std::nullopt}};
    const DesktopShortcutBindings nextOnCtrlRight{
        {Action::nextSentence, bind(key::kArrowRight, ctrl)}};
    struct Case
    {
        const char *name;
        DesktopShortcutBindings bindings;
        DesktopShortcutBinding pressed;
        Scope scope;
        std::optional<Action> expected;
    };
    const std::vector<Case> cases{
        {"space in the player", defaults, bind(key::kSpace), Scope::player, Action::playPause},
        {"space in the listen list", defaults, bind(key::kSpace), Scope::listen, Action::playPause},
        {"space in the book", defaults, bind(key::kSpace), Scope::book, Action::playPause},
        {"space in review flips first", defaults, bind(key::kSpace), Scope::review,
         Action::reviewFlip},
        {"left in the player", defaults, bind(key::kArrowLeft), Scope::player,
         Action::previousSentence},
        {"left in the book", defaults, bind(key::kArrowLeft), Scope::book,
         Action::previousSentence},
        {"left in the listen list", defaults, bind(key::kArrowLeft), Scope::listen,
         Action::seekBackward},
        {"right in the listen list", defaults, bind(key::kArrowRight), Scope::listen,
         Action::seekForward},
        {"down only in the player", defaults, bind(key::kArrowDown), Scope::player,
         Action::replaySentence},
        {"down in the book", defaults, bind(key::kArrowDown), Scope::book, std::nullopt},
        {"numpad 2 in review", defaults, bind(key::kNumpad2), Scope::review, Action::reviewHard},
        {"numpad 2 in the player", defaults, bind(key::kNumpad2), Scope::player, std::nullopt},
        {"extra default A", defaults, bind(key::kKeyA), Scope::review,
         Action::reviewPreviousSource},
        {"extra default D", defaults, bind(key::kKeyD), Scope::review, Action::reviewNextSource},
        {"shift+space in the player", defaults, bind(key::kSpace, shift), Scope::player,
         std::nullopt},
        {"shift+space in review", defaults, bind(key::kSpace, shift), Scope::review, std::nullopt},
        {"ctrl+left", defaults, bind(key::kArrowLeft, ctrl), Scope::player, std::nullopt},
        {"the user's key", reviewAgainOnQ, bind(key::kKeyQ), Scope::review, Action::reviewAgain},
        {"the user's key replaces the extra default", reviewAgainOnQ, bind(key::kNumpad1),
         Scope::review, std::nullopt},
        {"the user's key replaces the default", reviewAgainOnQ, bind(key::kDigit1), Scope::review,
         std::nullopt},
        {"unbound", playPauseUnbound, bind(key::kSpace), Scope::player, std::nullopt},
        {"unbinding one action leaves the others", playPauseUnbound, bind(key::kSpace),
         Scope::review, Action::reviewFlip},
        {"with modifiers", nextOnCtrlRight, bind(key::kArrowRight, ctrl), Scope::book,
         Action::nextSentence},
        {"the bare default is gone", nextOnCtrlRight, bind(key::kArrowRight), Scope::player,
         std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const DesktopShortcutBinding &p = c.pressed;
        EXPECT_EQ(nameOf(DesktopShortcuts::match(p.keyId, p.control, p.alt, p.shift, p.meta,
                                                 c.bindings, c.scope)),
                  nameOf(c.expected));
    }
}

TEST(DesktopShortcuts, BindingsInForceFollowTheUsersEntries)
{
    const DesktopShortcutBindings entries{{Action::reviewAgain, bind(key::kKeyQ, shift)},
                                          {Action::playPause, std::nullopt}};
    using List = QList<DesktopShortcutBinding>;
    EXPECT_EQ(DesktopShortcuts::bindingsFor(Action::reviewAgain, {}),
              (List{bind(key::kDigit1), bind(key::kNumpad1)}));
    EXPECT_EQ(DesktopShortcuts::bindingsFor(Action::reviewAgain, entries),
              List{bind(key::kKeyQ, shift)});
    EXPECT_EQ(DesktopShortcuts::bindingsFor(Action::playPause, entries), List{});
    EXPECT_EQ(DesktopShortcuts::bindingsFor(Action::replaySentence, entries),
              List{bind(key::kArrowDown)});
    EXPECT_EQ(DesktopShortcuts::bindingFor(Action::playPause, entries), std::nullopt);
    EXPECT_EQ(DesktopShortcuts::bindingFor(Action::reviewNextSource, entries),
              bind(key::kArrowRight));

    EXPECT_EQ(DesktopShortcuts::actionsFor(Scope::listen),
              (QList{Action::playPause, Action::seekBackward, Action::seekForward}));
    EXPECT_EQ(DesktopShortcuts::actionsFor(Scope::book),
              (QList{Action::playPause, Action::previousSentence, Action::nextSentence}));
    EXPECT_EQ(DesktopShortcuts::actionsFor(Scope::review).size(), 8);
    EXPECT_EQ(DesktopShortcuts::actionsFor(Scope::review).first(), Action::reviewFlip);
    EXPECT_EQ(DesktopShortcuts::actions().size(), 14);
}

TEST(DesktopShortcuts, ValidationReportsReservedKeysAndConflictsWithinAScope)
{
    const DesktopShortcutBindings nextMovedAndTranslateOnD{
        {Action::reviewNextSource, bind(key::kKeyX, shift)},
        {Action::reviewTranslateSource, bind(key::kKeyD)}};
    const DesktopShortcutBindings reviewAgainOnQ{{Action::reviewAgain, bind(key::kKeyQ)}};
    struct Case
    {
        const char *name;
        Action action;
        std::optional<DesktopShortcutBinding> binding;
        DesktopShortcutBindings bindings;
        std::optional<DesktopShortcutProblem> expected;
    };
    const std::vector<Case> cases{
        {"clearing", Action::playPause, std::nullopt, {}, std::nullopt},
        {"a free key", Action::playPause, bind(key::kKeyT, ctrl | shift), {}, std::nullopt},
        {"next onto previous",
         Action::nextSentence,
         bind(key::kArrowLeft),
         {},
         conflictWith(Action::previousSentence)},
        {"the first conflicting action",
         Action::playPause,
         bind(key::kArrowLeft),
         {},
         conflictWith(Action::previousSentence)},
        {"a key of another scope", Action::seekForward, bind(key::kArrowDown), {}, std::nullopt},
        {"play source onto flip", Action::reviewPlaySource, bind(key::kSpace), {}, std::nullopt},
        {"flip onto play source", Action::reviewFlip, bind(key::kSpace), {}, std::nullopt},
        {"another action's extra default",
         Action::reviewTranslateSource,
         bind(key::kKeyA),
         {},
         conflictWith(Action::reviewPreviousSource)},
        {"an extra default replaced by the user", Action::reviewTranslateSource,
         bind(key::kNumpad1), reviewAgainOnQ, std::nullopt},
        {"an unbound action's default is free",
         Action::reviewFlip,
         bind(key::kDigit2),
         {{Action::reviewHard, std::nullopt}},
         std::nullopt},
        {"back to the default checks the extra default", Action::reviewNextSource,
         bind(key::kArrowRight), nextMovedAndTranslateOnD,
         conflictWith(Action::reviewTranslateSource)},
        {"the user's own entry is no conflict", Action::reviewTranslateSource, bind(key::kKeyD),
         nextMovedAndTranslateOnD, std::nullopt},
        {"reserved before conflicts",
         Action::nextSentence,
         bind(key::kArrowLeft, meta),
         {},
         kReserved},
        {"alt+f4", Action::playPause, bind(key::kF4, alt), {}, kReserved},
        {"an unknown key id", Action::playPause, bind(0x1100000042), {}, kReserved},
        {"a code point outside the table", Action::playPause, bind(0x444), {}, kReserved},
        {"no key", Action::playPause, bind(key::kNone), {}, kReserved},
        {"a bare modifier key", Action::playPause, bind(key::kControlRight, ctrl), {}, kReserved},
        {"a modifier's Qt key code", Action::playPause, bind(Qt::Key_Control), {}, kReserved},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(
            textOf(DesktopShortcuts::validate(c.action, c.binding, c.bindings, Platform::windows)),
            textOf(c.expected));
    }
}

TEST(DesktopShortcuts, ReservedCombinationsPerPlatform)
{
    struct Case
    {
        DesktopShortcutBinding binding;
        Platform platform;
        bool reserved;
    };
    const Platform win = Platform::windows;
    const Platform mac = Platform::macOS;
    const std::vector<Case> cases{
        {bind(key::kF4, alt), win, true},
        {bind(key::kSpace, alt), win, true},
        {bind(key::kSpace, ctrl), win, true},
        {bind(key::kKeyT, meta), win, true},
        {bind(key::kArrowRight, meta | shift), win, true},
        {bind(key::kKeyT, meta), Platform::linuxDesktop, true},
        {bind(key::kKeyC, ctrl), win, true},
        {bind(key::kKeyA, ctrl), win, true},
        {bind(key::kKeyY, ctrl), win, true},
        {bind(key::kKeyZ, ctrl | shift), win, true},
        {bind(key::kKeyV, ctrl | shift), win, true},
        {bind(key::kEscape), win, true},
        {bind(key::kTab, shift), win, true},
        {bind(key::kEnter, ctrl), win, true},
        {bind(key::kNumpadEnter), win, true},
        {bind(key::kBackspace), win, true},
        {bind(key::kDelete, alt), win, true},
        {bind(key::kCapsLock), win, true},
        {bind(key::kMetaLeft), win, true},
        {bind(key::kShiftRight, shift), win, true},
        {bind(key::kKeyC, ctrl | shift), win, false},
        {bind(key::kKeyC, ctrl | alt), win, false},
        {bind(key::kKeyZ, ctrl | alt), win, false},
        {bind(key::kKeyA, shift), win, false},
        {bind(key::kKeyX, ctrl | shift), win, false},
        {bind(key::kF4), win, false},
        {bind(key::kF4, ctrl), win, false},
        {bind(key::kSpace, shift), win, false},
        {bind(key::kKeyQ, ctrl), win, false},
        {bind(key::kKeyC, meta), mac, true},
        {bind(key::kKeyZ, meta | shift), mac, true},
        {bind(key::kKeyQ, meta), mac, true},
        {bind(key::kSpace, meta), mac, true},
        {bind(key::kSpace, ctrl), mac, true},
        {bind(key::kKeyC, ctrl), mac, false},
        {bind(key::kKeyT, meta), mac, false},
        {bind(key::kF4, alt), mac, false},
        {bind(key::kSpace, alt), mac, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.binding.toString().toStdString() + (c.platform == mac ? " on macOS" : ""));
        EXPECT_EQ(DesktopShortcuts::isReserved(c.binding, c.platform), c.reserved);
    }
}

TEST(DesktopShortcuts, StoredBindingsAreReadTolerantly)
{
    struct Case
    {
        const char *name;
        const char *json;
        DesktopShortcutBindings expected;
    };
    const std::vector<Case> cases{
        {"only a key id",
         R"({"reviewTranslateSource":{"keyId":116}})",
         {{Action::reviewTranslateSource, bind(key::kKeyT)}}},
        {"every member",
         R"({"nextSentence":{"keyId":100,"control":true,"alt":true,"shift":true,"meta":true}})",
         {{Action::nextSentence, bind(key::kKeyD, ctrl | alt | shift | meta)}}},
        {"null modifiers and a real key id",
         R"({"playPause":{"keyId":32.9,"shift":null}})",
         {{Action::playPause, bind(key::kSpace)}}},
        {"null unbinds", R"({"playPause":null})", {{Action::playPause, std::nullopt}}},
        {"a modifier key", R"({"playPause":{"keyId":8589934848}})", {}},
        {"an unknown key id", R"({"playPause":{"keyId":4294967297000}})", {}},
        {"a Qt key code", R"({"playPause":{"keyId":16777234}})", {}},
        {"no key id", R"({"playPause":{"control":true}})", {}},
        {"a key id as text", R"({"playPause":{"keyId":"32"}})", {}},
        {"a modifier of another kind", R"({"playPause":{"keyId":32,"control":"yes"}})", {}},
        {"a number", R"({"playPause":5})", {}},
        {"a list", R"({"playPause":[32]})", {}},
        {"no action name", R"({"pause":{"keyId":32},"PlayPause":null})", {}},
        {"not an object", R"([{"keyId":32}])", {}},
        {"null", "null", {}},
        {"a junk member drops only its action",
         R"({"playPause":{"keyId":"x"},"nextSentence":{"keyId":100,"shift":true},"seekForward":null,"other":1})",
         {{Action::nextSentence, bind(key::kKeyD, shift)}, {Action::seekForward, std::nullopt}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(toString(desktopShortcutBindingsFromJson(parseJson(c.json))),
                  toString(c.expected));
    }
}

TEST(DesktopShortcuts, BindingsWriteTheirStoredFormAndReadItBack)
{
    const DesktopShortcutBindings bindings{{Action::reviewGood, bind(key::kNumpad3, alt)},
                                           {Action::seekForward, std::nullopt},
                                           {Action::nextSentence, bind(key::kKeyD, ctrl | shift)}};
    const QByteArray text = jsonText(desktopShortcutBindingsToJson(bindings));
    EXPECT_EQ(text, QByteArray(R"({"nextSentence":{"keyId":100,"control":true,"alt":false,)"
                               R"("shift":true,"meta":false},"seekForward":null,)"
                               R"("reviewGood":{"keyId":8589935155,"control":false,"alt":true,)"
                               R"("shift":false,"meta":false}})"));
    EXPECT_EQ(desktopShortcutBindingsFromJson(json::parse(text)), bindings);
    EXPECT_EQ(bind(key::kKeyT).toString(),
              QStringLiteral("DesktopShortcutBinding(keyId: 116, control: false, alt: false, "
                             "shift: false, meta: false)"));
}

TEST(DesktopShortcuts, Labels)
{
    const Messages english(QStringLiteral("Space"));
    struct Case
    {
        DesktopShortcutBinding binding;
        Platform platform;
        const char *label;
    };
    const std::vector<Case> cases{
        {bind(key::kKeyT, ctrl | shift), Platform::windows, "Ctrl+Shift+T"},
        {bind(key::kSpace), Platform::windows, "Space"},
        {bind(key::kArrowRight, meta), Platform::windows, "Win+→"},
        {bind(key::kArrowLeft), Platform::windows, "←"},
        {bind(key::kArrowUp), Platform::windows, "↑"},
        {bind(key::kArrowDown), Platform::windows, "↓"},
        {bind(key::kF4, meta | shift | alt | ctrl), Platform::windows, "Ctrl+Alt+Shift+Win+F4"},
        {bind(key::kKeyT, meta | shift | alt | ctrl), Platform::macOS, "⌘+⌃+Option+Shift+T"},
        {bind(key::kDigit1), Platform::windows, "1"},
        {bind(key::kNumpad1), Platform::windows, "NUM 1"},
        {bind(0x2C), Platform::windows, ","},
        {bind(0x100000307), Platform::windows, "PGDOWN"},
        {bind(key::kEscape), Platform::windows, "ESC"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(shortcutBindingLabel(c.binding, english, c.platform), QString::fromUtf8(c.label));
    }

    EXPECT_EQ(shortcutActionLabel(Action::reviewPreviousSource, {}, english, Platform::windows),
              QStringLiteral("← / A"));
    EXPECT_EQ(shortcutActionLabel(Action::reviewAgain, {}, english, Platform::windows),
              QStringLiteral("1 / NUM 1"));
    EXPECT_EQ(shortcutActionLabel(Action::previousSentence,
                                  {{Action::previousSentence, bind(key::kArrowLeft, ctrl)}},
                                  english, Platform::windows),
              QStringLiteral("Ctrl+←"));
    EXPECT_EQ(shortcutActionLabel(Action::playPause, {{Action::playPause, std::nullopt}}, english,
                                  Platform::windows),
              std::nullopt);
    EXPECT_EQ(shortcutActionLabel(Action::playPause, {}, Messages(QStringLiteral("空格")),
                                  Platform::windows),
              QStringLiteral("空格"));
    EXPECT_EQ(shortcutModifierLabels(bind(key::kKeyT, ctrl | meta), Platform::macOS),
              (QStringList{QStringLiteral("⌘"), QStringLiteral("⌃")}));
}

TEST(DesktopShortcuts, KeyEventsGiveLogicalKeysAndTheirModifiers)
{
    struct Case
    {
        const char *name;
        int qtKey;
        Qt::KeyboardModifiers modifiers;
        DesktopShortcutBinding expected;
    };
    const Qt::KeyboardModifiers all =
        Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier | Qt::MetaModifier;
    const std::vector<Case> cases{
        {"a letter is lower case", Qt::Key_T, Qt::NoModifier, bind(key::kKeyT)},
        {"with shift", Qt::Key_T, Qt::ShiftModifier, bind(key::kKeyT, shift)},
        {"a digit", Qt::Key_1, Qt::NoModifier, bind(key::kDigit1)},
        {"a numpad digit", Qt::Key_1, Qt::KeypadModifier, bind(key::kNumpad1)},
        {"numpad enter", Qt::Key_Enter, Qt::KeypadModifier, bind(key::kNumpadEnter)},
        {"enter", Qt::Key_Return, Qt::NoModifier, bind(key::kEnter)},
        {"numpad navigation", Qt::Key_Home, Qt::KeypadModifier, bind(0x100000306)},
        {"every modifier", Qt::Key_Left, all, bind(key::kArrowLeft, ctrl | alt | shift | meta)},
        {"shift+tab", Qt::Key_Backtab, Qt::ShiftModifier, bind(key::kTab, shift)},
        {"F4", Qt::Key_F4, Qt::AltModifier, bind(key::kF4, alt)},
        {"a letter of another script", 0x0424, Qt::NoModifier, bind(0x444)},
        {"no key", Qt::Key_unknown, Qt::NoModifier, bind(key::kNone)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QKeyEvent event(QEvent::KeyPress, c.qtKey, c.modifiers);
        EXPECT_EQ(DesktopShortcutKeyPress::fromKeyEvent(event).binding(), c.expected);
    }
    // Qt's modifier flags of a modifier key's own press vary; its key is what counts.
    for (const auto &[qtKey, keyId] :
         {std::pair{Qt::Key_Control, key::kControlLeft}, std::pair{Qt::Key_Alt, key::kAltLeft},
          std::pair{Qt::Key_AltGr, key::kAltRight}, std::pair{Qt::Key_Shift, key::kShiftLeft},
          std::pair{Qt::Key_Meta, key::kMetaLeft}}) {
        const QKeyEvent event(QEvent::KeyPress, qtKey, Qt::NoModifier);
        EXPECT_EQ(DesktopShortcutKeyPress::fromKeyEvent(event).keyId, keyId) << qtKey;
    }

    const QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier);
    EXPECT_EQ(matchDesktopShortcut({}, Scope::review, space), Action::reviewFlip);
    EXPECT_EQ(matchDesktopShortcut({}, Scope::listen, space), Action::playPause);
    const QKeyEvent numpad1(QEvent::KeyPress, Qt::Key_1, Qt::KeypadModifier);
    const QKeyEvent repeat(QEvent::KeyPress, Qt::Key_1, Qt::KeypadModifier, QString(), true);
    const QKeyEvent release(QEvent::KeyRelease, Qt::Key_1, Qt::KeypadModifier);
    EXPECT_TRUE(matchesDesktopShortcutAction({}, Action::reviewAgain, numpad1));
    EXPECT_FALSE(matchesDesktopShortcutAction({}, Action::reviewHard, numpad1));
    EXPECT_FALSE(matchesDesktopShortcutAction({}, Action::reviewAgain, repeat));
    EXPECT_FALSE(matchesDesktopShortcutAction({}, Action::reviewAgain, release));
    EXPECT_FALSE(matchesDesktopShortcutAction({{Action::reviewAgain, bind(key::kKeyQ)}},
                                              Action::reviewAgain, numpad1));
}
