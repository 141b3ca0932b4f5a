#pragma once

// The compiled form of the message catalogs and the rules that build a message's text.
//
// The build turns every catalog file (l10n/arb) into static tables of these records, so nothing
// is parsed while the application runs. A message is a list of parts: literal text, an argument
// shown as text, or a plural or select choice whose forms are themselves lists of parts.

#include "l10n/message_count.h"

#include <QLocale>
#include <QString>
#include <QStringView>

#include <concepts>
#include <functional>
#include <optional>
#include <span>

namespace velmo {

// One argument of a formatted message. Integers are written as plain decimal digits (a minus
// sign for negative numbers, no grouping); texts are inserted unchanged; any other value is
// shown in its text form.
class MessageValue
{
public:
    template<std::integral T>
        requires(!std::same_as<T, bool>)
    MessageValue(T number)
        : m_text(QString::number(static_cast<qint64>(number)))
        , m_integer(static_cast<qint64>(number))
    {}
    template<std::floating_point T>
    MessageValue(T number)
        : m_text(QString::number(static_cast<double>(number), 'g', QLocale::FloatingPointShortest))
    {}
    MessageValue(bool value);
    MessageValue(const QString &text);
    MessageValue(QStringView text);
    MessageValue(QLatin1StringView text);

    // The value as it stands in a message.
    const QString &text() const { return m_text; }
    // The value as a count for plural forms; absent for a value that is not a whole number.
    std::optional<qint64> integer() const { return m_integer; }

private:
    QString m_text;
    std::optional<qint64> m_integer;
};

namespace l10n {

struct Part
{
    enum Kind : quint8 { Text, Argument, Plural, Select };

    Kind kind;
    quint8 argument;      // Argument, Plural, Select: the argument's index, counted from 0
    quint32 size;         // Text: length in UTF-16 units; Plural, Select: number of forms
    quint32 first;        // Plural, Select: index of the first form in the catalog's forms
    const char16_t *text; // Text
};

// One form of a plural or select choice. Plural forms are named "=0", "=1", "=2", "few", "many"
// and "other"; select forms by their case.
struct Form
{
    const char16_t *name;
    quint32 nameSize;
    quint32 firstPart;
    quint32 partCount;
};

struct Message
{
    quint32 firstPart;
    quint32 partCount;
    bool present; // false: the catalog has no text of its own for this message
};

// The compiled texts of one catalog. A catalog without a text for a message answers with the
// text of its fallback; the chain ends at the catalog that answers every message.
struct CatalogData
{
    const char16_t *localeName; // whose plural rules choose among this catalog's forms
    const CatalogData *fallback;
    const Message *messages; // kMessageCount entries, in catalog order
    const Part *parts;
    const Form *forms;
};

// The keys of the messages and the kinds of their arguments (see AppLocalizations), by position.
extern const char *const kMessageKeys[kMessageCount];
extern const char *const kMessageArguments[kMessageCount];

// The catalog in the chain starting at `catalog` that has a text for the message `id`.
const CatalogData &owningCatalog(const CatalogData &catalog, int id);

// The text of message `id` as `catalog` answers it. A text taken from a fallback catalog is built
// exactly as that catalog builds it, under its own plural rules.
QString formatMessage(const CatalogData &catalog, int id, std::span<const MessageValue> arguments);

// Builds the text of one message of `owner` from its parts.
QString renderMessage(const CatalogData &owner, const Message &message,
                      std::span<const MessageValue> arguments);

// The CLDR plural category ("zero", "one", "two", "few", "many" or "other") of a count under the
// rules of a locale: the rules of the full name if there are any, else of its language, else the
// single category "other". Counts below zero are "other".
QString pluralCategory(QStringView localeName, qint64 count);

// The form a plural choice shows for a count: the exact forms =0, =1 and =2 come first, then the
// form of the count's category ("zero" shows =0, "one" =1, "two" =2 or few), else "other".
// `has` tells whether the choice gives a form.
QString pluralFormName(QStringView localeName, qint64 count,
                       const std::function<bool(QStringView)> &has);

// The case a select choice shows for a key: the case named by the key, else the one named by the
// part after the key's last ".", else "other".
QString selectCaseName(QStringView key, const std::function<bool(QStringView)> &has);

} // namespace l10n

} // namespace velmo
