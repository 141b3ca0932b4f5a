#pragma once

// Which expression types exist for which learning language. The server sends the catalog; the
// built-in one stands in until the application configuration has it. `ExpressionTypeConfig`
// holds the catalog in force for the whole process.

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace velmo {

struct ExpressionCatalogLanguage
{
    QString code;
    QStringList types;

    bool operator==(const ExpressionCatalogLanguage &) const = default;
};

struct ExpressionCatalog
{
    qint64 version = 0;
    QList<ExpressionCatalogLanguage> languages;

    // The first language whose code equals the trimmed, lower-cased `language`, or whose
    // language part (before the first "_", else the first "-") equals that of `language`.
    std::optional<ExpressionCatalogLanguage> languageFor(const QString &language) const;

    // Version 1: "en" and "ko" with their types.
    static ExpressionCatalog builtIn();

    bool operator==(const ExpressionCatalog &) const = default;
};

class ExpressionTypeConfig
{
public:
    // The catalog in force: the built-in one until setCatalog.
    static ExpressionCatalog catalog();
    static void setCatalog(const ExpressionCatalog &catalog);
};

} // namespace velmo
