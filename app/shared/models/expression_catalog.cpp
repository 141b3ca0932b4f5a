#include "shared/models/expression_catalog.h"

#include "core/utils/white_space.h"

#include <QMutex>

namespace velmo {

namespace {

QString languagePart(const QString &code)
{
    qsizetype end = code.indexOf(QLatin1Char('_'));
    if (end < 0)
        end = code.indexOf(QLatin1Char('-'));
    return end < 0 ? code : code.left(end);
}

QMutex &catalogMutex()
{
    static QMutex mutex;
    return mutex;
}

ExpressionCatalog &catalogInForce()
{
    static ExpressionCatalog catalog = ExpressionCatalog::builtIn();
    return catalog;
}

} // namespace

std::optional<ExpressionCatalogLanguage> ExpressionCatalog::languageFor(const QString &language) const
{
    const QString normalized = trimWhiteSpace(language).toLower();
    const QString part = languagePart(normalized);
    for (const ExpressionCatalogLanguage &entry : languages) {
        if (entry.code == normalized || languagePart(entry.code) == part)
            return entry;
    }
    return std::nullopt;
}

ExpressionCatalog ExpressionCatalog::builtIn()
{
    return {1,
            {
                {QStringLiteral("en"),
                 {QStringLiteral("phrasal_verb"), QStringLiteral("collocation"), QStringLiteral("set_phrase"),
                  QStringLiteral("oral_expression"), QStringLiteral("chunk")}},
                {QStringLiteral("ko"),
                 {QStringLiteral("grammar_pattern"), QStringLiteral("set_phrase"), QStringLiteral("collocation"),
                  QStringLiteral("oral_expression")}},
            }};
}

ExpressionCatalog ExpressionTypeConfig::catalog()
{
    QMutexLocker lock(&catalogMutex());
    return catalogInForce();
}

void ExpressionTypeConfig::setCatalog(const ExpressionCatalog &catalog)
{
    QMutexLocker lock(&catalogMutex());
    catalogInForce() = catalog;
}

} // namespace velmo
