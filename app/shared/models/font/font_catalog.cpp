#include "shared/models/font/font_catalog.h"

#include "core/config/constant.h"
#include "core/utils/language_matcher.h"
#include "core/utils/record_hash.h"
#include "core/utils/record_text.h"

#include <QUrl>

#include <algorithm>

namespace velmo {

VELMO_RECORD_HASH(FontWeightFile)
VELMO_RECORD_HASH(FontWeightUrl)
VELMO_RECORD_HASH(FontDefinition)
VELMO_RECORD_HASH(FontCatalog)

FontWeightFile FontWeightFile::fromJson(const json::Value &value)
{
    const json::ObjectReader in(value, "FontWeightFile");
    FontWeightFile file;
    file.weight = in.required<qint64>("weight");
    file.fileName = in.optional<QString>("fileName");
    return file;
}

json::Object FontWeightFile::toJson() const
{
    json::ObjectWriter out;
    out.set("weight", weight).set("fileName", fileName);
    return out.take();
}

QString FontWeightFile::toString() const
{
    return RecordText("FontWeightFile").field("weight", weight).field("fileName", fileName).take();
}

FontDefinition FontDefinition::fromJson(const json::Value &value)
{
    const json::ObjectReader in(value, "FontDefinition");
    FontDefinition font;
    font.id = in.required<QString>("id");
    font.displayName = in.required<QString>("displayName");
    font.source = in.valueOr<QString>("source", cdnSource());
    font.family = in.valueOr<QString>("family", QString());
    font.weights = in.valueOr<QList<FontWeightFile>>("weights", {});
    font.languages = in.valueOr<QStringList>("languages", {});
    font.recommendedFor = in.valueOr<QStringList>("recommendedFor", {});
    font.order = in.valueOr<qint64>("order", 0);
    font.tag = in.optional<QString>("tag");
    return font;
}

json::Object FontDefinition::toJson() const
{
    json::ObjectWriter out;
    out.set("id", id)
        .set("displayName", displayName)
        .set("source", source)
        .set("family", family)
        .set("weights", weights)
        .set("languages", languages)
        .set("recommendedFor", recommendedFor)
        .set("order", order)
        .set("tag", tag);
    return out.take();
}

QString FontDefinition::toString() const
{
    return RecordText("FontDefinition")
        .field("id", id)
        .field("displayName", displayName)
        .field("source", source)
        .field("family", family)
        .field("weights", weights)
        .field("languages", languages)
        .field("recommendedFor", recommendedFor)
        .field("order", order)
        .field("tag", tag)
        .take();
}

bool FontDefinition::isRecommendedFor(const QString &languageCode) const
{
    const QString wanted = normalizeFontLanguageCode(languageCode);
    return std::any_of(
        recommendedFor.cbegin(), recommendedFor.cend(),
        [&wanted](const QString &code) { return normalizeFontLanguageCode(code) == wanted; });
}

QList<qint64> FontDefinition::weightValues() const
{
    QList<qint64> values;
    for (const FontWeightFile &file : weights)
        values.append(file.weight);
    std::sort(values.begin(), values.end());
    return values;
}

QList<FontWeightUrl> FontDefinition::weightUrls(const QString &baseUrl) const
{
    QList<FontWeightUrl> urls;
    for (const FontWeightFile &file : weights) {
        if (!file.fileName || file.fileName->isEmpty())
            continue;
        // What a URI component leaves as it is: letters, digits and - _ . ! ~ * ' ( ).
        const QByteArray encoded =
            QUrl::toPercentEncoding(*file.fileName, QByteArrayLiteral("!*'()"));
        urls.append(
            FontWeightUrl{baseUrl + QLatin1Char('/') + QString::fromLatin1(encoded), file.weight});
    }
    return urls;
}

FontCatalog FontCatalog::fromJson(const json::Value &value)
{
    const json::ObjectReader in(value, "FontCatalog");
    FontCatalog catalog;
    catalog.version = in.valueOr<qint64>("version", 1);
    catalog.baseUrl = in.valueOr<QString>("baseUrl", Constant::fontCdnBaseUrl());
    catalog.fonts = in.valueOr<QList<FontDefinition>>("fonts", {});
    return catalog;
}

json::Object FontCatalog::toJson() const
{
    json::ObjectWriter out;
    out.set("version", version).set("baseUrl", baseUrl).set("fonts", fonts);
    return out.take();
}

QString FontCatalog::toString() const
{
    return RecordText("FontCatalog")
        .field("version", version)
        .field("baseUrl", baseUrl)
        .field("fonts", fonts)
        .take();
}

std::optional<FontDefinition> FontCatalog::byId(const QString &id) const
{
    const auto found = std::find_if(fonts.cbegin(), fonts.cend(),
                                    [&id](const FontDefinition &font) { return font.id == id; });
    return found == fonts.cend() ? std::nullopt : std::optional<FontDefinition>(*found);
}

std::optional<FontDefinition> FontCatalog::byFamily(const QString &family) const
{
    if (family.isEmpty())
        return std::nullopt;
    const auto found =
        std::find_if(fonts.cbegin(), fonts.cend(),
                     [&family](const FontDefinition &font) { return font.family == family; });
    return found == fonts.cend() ? std::nullopt : std::optional<FontDefinition>(*found);
}

QList<FontDefinition> FontCatalog::sortedFor(const QString &languageCode) const
{
    QList<FontDefinition> sorted = fonts;
    std::stable_sort(
        sorted.begin(), sorted.end(),
        [](const FontDefinition &a, const FontDefinition &b) { return a.order < b.order; });
    if (languageCode.isEmpty())
        return sorted;
    std::stable_partition(sorted.begin(), sorted.end(),
                          [&languageCode](const FontDefinition &font) {
                              return font.isRecommendedFor(languageCode);
                          });
    return sorted;
}

QList<qint64> supportedFontWeights(const FontCatalog &catalog, const QString &fontId)
{
    const std::optional<FontDefinition> font = catalog.byId(fontId);
    if (font && !font->weights.isEmpty())
        return font->weightValues();
    return {100, 200, 300, 400, 500, 600, 700, 800, 900};
}

} // namespace velmo
