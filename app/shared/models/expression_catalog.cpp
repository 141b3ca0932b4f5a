#include "shared/models/expression_catalog.h"

#include "core/utils/language_code.h"
#include "core/utils/record_text.h"
#include "core/utils/white_space.h"

#include "core/utils/record_hash.h"
#include <QMutex>

namespace velmo {

namespace {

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

// The label of one of the six built-in types, whatever catalog is in force.
std::optional<QString> builtInExpressionLabel(const QString &typeId,
                                              const ExpressionTypeMessages &messages)
{
    if (typeId == QLatin1String("phrasal_verb"))
        return messages.expressionTypePhrasalVerb();
    if (typeId == QLatin1String("collocation"))
        return messages.expressionTypeCollocation();
    if (typeId == QLatin1String("set_phrase"))
        return messages.expressionTypeSetPhrase();
    if (typeId == QLatin1String("oral_expression"))
        return messages.expressionTypeOralExpression();
    if (typeId == QLatin1String("chunk"))
        return messages.expressionTypeChunk();
    if (typeId == QLatin1String("grammar_pattern"))
        return messages.expressionTypeGrammarPattern();
    return std::nullopt;
}

std::optional<QColor> parseStyleColor(const QString &color)
{
    if (color.size() != 7 || color.at(0) != QLatin1Char('#'))
        return std::nullopt;
    uint rgb = 0;
    for (qsizetype i = 1; i < 7; ++i) {
        const char16_t c = color.at(i).unicode();
        uint value = 0;
        if (c >= u'0' && c <= u'9')
            value = c - u'0';
        else if (c >= u'a' && c <= u'f')
            value = c - u'a' + 10;
        else if (c >= u'A' && c <= u'F')
            value = c - u'A' + 10;
        else
            return std::nullopt;
        rgb = (rgb << 4) | value;
    }
    return QColor::fromRgb(int((rgb >> 16) & 0xFF), int((rgb >> 8) & 0xFF), int(rgb & 0xFF));
}

} // namespace

ExpressionCatalogLanguage ExpressionCatalogLanguage::fromJson(const json::Value &value)
{
    const json::ObjectReader in(value, "ExpressionCatalogLanguage");
    ExpressionCatalogLanguage language;
    language.code = in.required<QString>("code");
    language.types = in.valueOr<QStringList>("types", {});
    return language;
}

json::Object ExpressionCatalogLanguage::toJson() const
{
    json::ObjectWriter out;
    out.set("code", code).set("types", types);
    return out.take();
}

QString ExpressionCatalogLanguage::toString() const
{
    return RecordText("ExpressionCatalogLanguage").field("code", code).field("types", types).take();
}

ExpressionTypeStyle ExpressionTypeStyle::fromJson(const json::Value &value)
{
    const json::ObjectReader in(value, "ExpressionTypeStyle");
    ExpressionTypeStyle style;
    style.id = in.required<QString>("id");
    style.color = in.required<QString>("color");
    style.labels = in.valueOr<StringMap>("labels", {});
    return style;
}

json::Object ExpressionTypeStyle::toJson() const
{
    json::ObjectWriter out;
    out.set("id", id).set("color", color).set("labels", labels);
    return out.take();
}

QString ExpressionTypeStyle::toString() const
{
    return RecordText("ExpressionTypeStyle")
        .field("id", id)
        .field("color", color)
        .field("labels", labels)
        .take();
}

std::optional<ExpressionCatalogLanguage>
ExpressionCatalog::languageFor(const QString &language) const
{
    const QString normalized = trimWhiteSpace(language).toLower();
    const QString code = extractLanguageCode(normalized);
    for (const ExpressionCatalogLanguage &entry : languages) {
        if (entry.code == normalized || extractLanguageCode(entry.code) == code)
            return entry;
    }
    return std::nullopt;
}

std::optional<ExpressionTypeStyle> ExpressionCatalog::styleOf(const QString &typeId) const
{
    for (const ExpressionTypeStyle &style : types) {
        if (style.id == typeId)
            return style;
    }
    return std::nullopt;
}

ExpressionCatalog ExpressionCatalog::builtIn()
{
    const auto style = [](const char *id, const char *color) {
        return ExpressionTypeStyle{QString::fromLatin1(id), QString::fromLatin1(color), {}};
    };
    return {1,
            {
                {QStringLiteral("en"),
                 {QStringLiteral("phrasal_verb"), QStringLiteral("collocation"),
                  QStringLiteral("set_phrase"), QStringLiteral("oral_expression"),
                  QStringLiteral("chunk")}},
                {QStringLiteral("ko"),
                 {QStringLiteral("grammar_pattern"), QStringLiteral("set_phrase"),
                  QStringLiteral("collocation"), QStringLiteral("oral_expression")}},
            },
            {
                style("phrasal_verb", "#6366F1"),
                style("collocation", "#0EA5E9"),
                style("set_phrase", "#F59E0B"),
                style("oral_expression", "#10B981"),
                style("chunk", "#EC4899"),
                style("grammar_pattern", "#8B5CF6"),
            }};
}

ExpressionCatalog ExpressionCatalog::fromJson(const json::Value &value)
{
    const json::ObjectReader in(value, "ExpressionCatalog");
    ExpressionCatalog catalog;
    catalog.version = in.required<qint64>("version");
    catalog.languages = in.valueOr<QList<ExpressionCatalogLanguage>>("languages", {});
    catalog.types = in.valueOr<QList<ExpressionTypeStyle>>("types", {});
    return catalog;
}

json::Object ExpressionCatalog::toJson() const
{
    json::ObjectWriter out;
    out.set("version", version).set("languages", languages).set("types", types);
    return out.take();
}

QString ExpressionCatalog::toString() const
{
    return RecordText("ExpressionCatalog")
        .field("version", version)
        .field("languages", languages)
        .field("types", types)
        .take();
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

QColor ExpressionTypeConfig::colorOf(const QString &typeId)
{
    if (const std::optional<ExpressionTypeStyle> style = catalog().styleOf(typeId)) {
        if (const std::optional<QColor> color = parseStyleColor(style->color))
            return *color;
    }
    return fallbackColor();
}

QString ExpressionTypeConfig::labelOf(const QString &typeId, const ExpressionTypeMessages &messages)
{
    const std::optional<ExpressionTypeStyle> style = catalog().styleOf(typeId);
    const QString localeName = messages.localeName();
    if (style) {
        if (std::optional<QString> label = style->labels.value(localeName))
            return *label;
        const qsizetype underscore = localeName.indexOf(QLatin1Char('_'));
        const QString language = underscore < 0 ? localeName : localeName.left(underscore);
        if (std::optional<QString> label = style->labels.value(language))
            return *label;
    }
    if (std::optional<QString> label = builtInExpressionLabel(typeId, messages))
        return *label;
    if (style) {
        if (std::optional<QString> label = style->labels.value(QStringLiteral("en")))
            return *label;
    }
    return messages.showExpression();
}

VELMO_RECORD_HASH(ExpressionCatalogLanguage)
VELMO_RECORD_HASH(ExpressionTypeStyle)
VELMO_RECORD_HASH(ExpressionCatalog)

} // namespace velmo
