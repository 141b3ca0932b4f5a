#pragma once

// Logical key ids: the keyboard-layout meaning of a key, as stored in shortcut bindings. A
// printable key is its lower-case Unicode code point ("t" is 0x74 whether Shift is held or not);
// other keys live in the plane 0x100000000, and the keys that have a left and a right or a keypad
// twin (modifiers, numpad digits and operators, numpad Enter) in the plane 0x200000000. These ids
// are what the stored bindings hold, never Qt key codes, so a stored binding means the same key
// on every platform and in every version.

#include <QString>
#include <QtGlobal>

namespace velmo::logical_key {

inline constexpr qint64 kSpace = 0x20;
inline constexpr qint64 kDigit1 = 0x31;
inline constexpr qint64 kDigit2 = 0x32;
inline constexpr qint64 kDigit3 = 0x33;
inline constexpr qint64 kKeyA = 0x61;
inline constexpr qint64 kKeyC = 0x63;
inline constexpr qint64 kKeyD = 0x64;
inline constexpr qint64 kKeyH = 0x68;
inline constexpr qint64 kKeyM = 0x6D;
inline constexpr qint64 kKeyQ = 0x71;
inline constexpr qint64 kKeyT = 0x74;
inline constexpr qint64 kKeyV = 0x76;
inline constexpr qint64 kKeyW = 0x77;
inline constexpr qint64 kKeyX = 0x78;
inline constexpr qint64 kKeyY = 0x79;
inline constexpr qint64 kKeyZ = 0x7A;

inline constexpr qint64 kBackspace = 0x100000008;
inline constexpr qint64 kTab = 0x100000009;
inline constexpr qint64 kEnter = 0x10000000D;
inline constexpr qint64 kEscape = 0x10000001B;
inline constexpr qint64 kDelete = 0x10000007F;
inline constexpr qint64 kCapsLock = 0x100000104;
inline constexpr qint64 kArrowDown = 0x100000301;
inline constexpr qint64 kArrowLeft = 0x100000302;
inline constexpr qint64 kArrowRight = 0x100000303;
inline constexpr qint64 kArrowUp = 0x100000304;
inline constexpr qint64 kF1 = 0x100000801;
inline constexpr qint64 kF4 = 0x100000804;

inline constexpr qint64 kControlLeft = 0x200000100;
inline constexpr qint64 kControlRight = 0x200000101;
inline constexpr qint64 kShiftLeft = 0x200000102;
inline constexpr qint64 kShiftRight = 0x200000103;
inline constexpr qint64 kAltLeft = 0x200000104;
inline constexpr qint64 kAltRight = 0x200000105;
inline constexpr qint64 kMetaLeft = 0x200000106;
inline constexpr qint64 kMetaRight = 0x200000107;
inline constexpr qint64 kNumpadEnter = 0x20000020D;
inline constexpr qint64 kNumpad1 = 0x200000231;
inline constexpr qint64 kNumpad2 = 0x200000232;
inline constexpr qint64 kNumpad3 = 0x200000233;

// The id of a key that has none: known to no table, so it never matches and is never stored.
inline constexpr qint64 kNone = 0;

// Whether the id is one of the keys this table knows: the printable ASCII keys (letters by their
// lower-case code point), the named keys (Enter, arrows, F1 to F24, ...), the left and right
// modifiers and the numpad keys. Only known keys can be bound.
bool isKnown(qint64 keyId);

// The key of a Qt key code, with `keypad` for a key of the numeric keypad (Qt's
// KeypadModifier): digits and operators of the keypad get their numpad ids, its navigation keys
// (NumLock off) the ids of the plain keys. A Unicode key that the table does not know still gets
// its lower-case code point (unknown, so it can be neither bound nor stored); a key without a
// meaning of its own gives kNone.
qint64 fromQtKey(int qtKey, bool keypad);

// Qt's name of a known key, upper-cased ("T", "F4", "ESC", "PGUP", "NUM 1" for a numpad key); a
// printable key the table does not know gives its character upper-cased, any other key the empty
// text.
QString qtLabel(qint64 keyId);

} // namespace velmo::logical_key
