#pragma once

// Which expression types exist for which learning language, with a colour and localized labels
// per type. The server sends the catalog; the built-in one stands in until the application
// configuration has it. `ExpressionTypeConfig` holds the catalog in force for the whole process
// and gives the colour and label of a type from it.

#include "core/json/json_reader.h"
#include "core/json/json_writer.h"
#include "core/utils/string_map.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace velmo {

// The expression types offered for one learning language.
struct ExpressionCatalogLanguage
{
    // "en", "ko".
    QString code;
    // Type ids in catalog order.
    QStringList types;

    bool operator==(const ExpressionCatalogLanguage &) const = default;
    static ExpressionCatalogLanguage fromJson(const json::Value &value);
    json::Object toJson() const;
    QString toString() const;
};

size_t qHash(const ExpressionCatalogLanguage &record, size_t seed = 0) noexcept;

// How one expression type is shown.
struct ExpressionTypeStyle
{
    QString id;
    // "#RRGGBB".
    QString color;
    // The type's label per locale name ("en", "zh", "zh_CN").
    StringMap labels;

    bool operator==(const ExpressionTypeStyle &) const = default;
    static ExpressionTypeStyle fromJson(const json::Value &value);
    json::Object toJson() const;
    QString toString() const;
};

size_t qHash(const ExpressionTypeStyle &record, size_t seed = 0) noexcept;

struct ExpressionCatalog
{
    qint64 version = 0;
    QList<ExpressionCatalogLanguage> languages;
    QList<ExpressionTypeStyle> types;

    // The first language whose code equals the trimmed, lower-cased `language`, or whose
    // language part (before the first "_", else the first "-") equals that of `language`:
    // "en-US", "en_GB" and " EN " all find "en".
    std::optional<ExpressionCatalogLanguage> languageFor(const QString &language) const;
    // The first style whose id equals `typeId` exactly.
    std::optional<ExpressionTypeStyle> styleOf(const QString &typeId) const;

    // Version 1: "en" and "ko" with their types, and the six built-in types with their colours.
    static ExpressionCatalog builtIn();

    bool operator==(const ExpressionCatalog &) const = default;
    static ExpressionCatalog fromJson(const json::Value &value);
    json::Object toJson() const;
    QString toString() const;
};

size_t qHash(const ExpressionCatalog &record, size_t seed = 0) noexcept;

// What a type's label needs of the message catalog in force: its locale name ("en", "zh_CN",
// "zh_Hant_TW"), the labels of the six built-in types, and the generic label.
class ExpressionTypeMessages
{
public:
    virtual ~ExpressionTypeMessages() = default;
    virtual QString localeName() const = 0;
    virtual QString expressionTypePhrasalVerb() const = 0;
    virtual QString expressionTypeCollocation() const = 0;
    virtual QString expressionTypeSetPhrase() const = 0;
    virtual QString expressionTypeOralExpression() const = 0;
    virtual QString expressionTypeChunk() const = 0;
    virtual QString expressionTypeGrammarPattern() const = 0;
    virtual QString showExpression() const = 0;
};

class ExpressionTypeConfig
{
public:
    // The colour of a type the catalog does not list, or lists with a malformed colour.
    static QColor fallbackColor() { return QColor(0x6B, 0x72, 0x80); }

    // The catalog in force: the built-in one until setCatalog.
    static ExpressionCatalog catalog();
    static void setCatalog(const ExpressionCatalog &catalog);

    // The opaque colour of the type's style in the catalog in force; `fallbackColor` when the
    // catalog has no style for it or its colour is not "#" and six hexadecimal digits.
    static QColor colorOf(const QString &typeId);
    // The first of: the style's label under the full locale name, under its language part, the
    // built-in label of one of the six built-in types, the style's English label, the generic
    // label.
    static QString labelOf(const QString &typeId, const ExpressionTypeMessages &messages);
};

} // namespace velmo
