#include "shared/models/shortcut/logical_key.h"

#include <QChar>
#include <QHash>
#include <QKeySequence>

#include <optional>

namespace velmo::logical_key {

namespace {

// The numpad keys are 0x200000200 plus the ASCII code of the key they type.
constexpr qint64 kNumpadKeyIdBase = 0x200000200;

bool isPrintableAsciiKey(qint64 keyId)
{
    return keyId >= 0x20 && keyId <= 0x7E && !(keyId >= 0x41 && keyId <= 0x5A);
}

bool isKeypadCharacterKey(int qtKey)
{
    return (qtKey >= Qt::Key_ParenLeft && qtKey <= Qt::Key_9) || qtKey == Qt::Key_Equal;
}

struct LogicalNamedKey
{
    qint64 id;
    int qtKey;
};

// Every known key outside the printable ASCII range and the numpad, with the Qt key it comes
// from. Where two ids share a Qt key (left and right modifiers), the first is the one Qt's key
// gives.
const QList<LogicalNamedKey> &logicalNamedKeys()
{
    static const QList<LogicalNamedKey> keys = [] {
        QList<LogicalNamedKey> list{
            {kBackspace, Qt::Key_Backspace}, {kTab, Qt::Key_Tab},
            {kEnter, Qt::Key_Return},        {kEscape, Qt::Key_Escape},
            {kDelete, Qt::Key_Delete},       {kCapsLock, Qt::Key_CapsLock},
            {0x10000010A, Qt::Key_NumLock},  {0x10000010C, Qt::Key_ScrollLock},
            {kArrowDown, Qt::Key_Down},      {kArrowLeft, Qt::Key_Left},
            {kArrowRight, Qt::Key_Right},    {kArrowUp, Qt::Key_Up},
            {0x100000305, Qt::Key_End},      {0x100000306, Qt::Key_Home},
            {0x100000307, Qt::Key_PageDown}, {0x100000308, Qt::Key_PageUp},
            {0x100000407, Qt::Key_Insert},   {0x100000505, Qt::Key_Menu},
            {0x100000509, Qt::Key_Pause},    {0x100000608, Qt::Key_Print},
            {kControlLeft, Qt::Key_Control}, {kControlRight, Qt::Key_Control},
            {kShiftLeft, Qt::Key_Shift},     {kShiftRight, Qt::Key_Shift},
            {kAltLeft, Qt::Key_Alt},         {kAltRight, Qt::Key_AltGr},
            {kMetaLeft, Qt::Key_Meta},       {kMetaRight, Qt::Key_Super_R},
        };
        for (int index = 0; index < 24; ++index)
            list.append({kF1 + index, Qt::Key_F1 + index});
        return list;
    }();
    return keys;
}

const QHash<qint64, int> &qtKeyByLogicalId()
{
    static const QHash<qint64, int> table = [] {
        QHash<qint64, int> byId;
        for (const LogicalNamedKey &key : logicalNamedKeys())
            byId.insert(key.id, key.qtKey);
        return byId;
    }();
    return table;
}

const QHash<int, qint64> &logicalIdByQtKey()
{
    static const QHash<int, qint64> table = [] {
        QHash<int, qint64> byQtKey;
        for (const LogicalNamedKey &key : logicalNamedKeys()) {
            if (!byQtKey.contains(key.qtKey))
                byQtKey.insert(key.qtKey, key.id);
        }
        byQtKey.insert(Qt::Key_Backtab, kTab);
        byQtKey.insert(Qt::Key_Enter, kNumpadEnter);
        byQtKey.insert(Qt::Key_Super_L, kMetaLeft);
        return byQtKey;
    }();
    return table;
}

// The numpad key's Qt key, or nothing for an id outside the numpad.
std::optional<int> qtKeyOfNumpadId(qint64 keyId)
{
    if (keyId == kNumpadEnter)
        return Qt::Key_Enter;
    const qint64 character = keyId - kNumpadKeyIdBase;
    if (character >= 0 && character <= 0x7E && isKeypadCharacterKey(int(character)))
        return int(character);
    return std::nullopt;
}

QString portableQtKeyName(int qtKey)
{
    return QKeySequence(qtKey).toString(QKeySequence::PortableText);
}

} // namespace

bool isKnown(qint64 keyId)
{
    return isPrintableAsciiKey(keyId) || qtKeyByLogicalId().contains(keyId) ||
           qtKeyOfNumpadId(keyId);
}

qint64 fromQtKey(int qtKey, bool keypad)
{
    if (keypad && isKeypadCharacterKey(qtKey))
        return kNumpadKeyIdBase + qtKey;
    if (const auto named = logicalIdByQtKey().constFind(qtKey); named != logicalIdByQtKey().cend())
        return *named;
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)
        return qtKey + (kKeyA - Qt::Key_A);
    // Qt's other keys below 0x01000000 are Unicode characters, upper case where there is one.
    if (qtKey > 0 && qtKey < 0x01000000) {
        const char32_t lower = QChar::toLower(char32_t(qtKey));
        return QChar::isPrint(lower) ? qint64(lower) : kNone;
    }
    return kNone;
}

QString qtLabel(qint64 keyId)
{
    if (isPrintableAsciiKey(keyId)) {
        const int qtKey =
            keyId >= kKeyA && keyId <= kKeyZ ? int(keyId - kKeyA + Qt::Key_A) : int(keyId);
        return portableQtKeyName(qtKey).toUpper();
    }
    if (const auto qtKey = qtKeyOfNumpadId(keyId))
        return (QStringLiteral("Num ") + portableQtKeyName(*qtKey)).toUpper();
    if (const auto named = qtKeyByLogicalId().constFind(keyId); named != qtKeyByLogicalId().cend())
        return portableQtKeyName(*named).toUpper();
    if (keyId > 0 && keyId <= 0x10FFFF && QChar::isPrint(char32_t(keyId))) {
        const char32_t character = char32_t(keyId);
        return QString::fromUcs4(&character, 1).toUpper();
    }
    return QString();
}

} // namespace velmo::logical_key
