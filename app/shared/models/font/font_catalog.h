#pragma once

// The catalog of the typefaces the player offers for subtitle text: the platform's own font and
// fonts downloaded on demand, one file per weight, from the folder the catalog names.

#include "core/json/json_reader.h"
#include "core/json/json_writer.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace velmo {

struct FontWeightFile
{
    // 100 to 900; a JSON number is cut toward zero.
    qint64 weight = 400;
    std::optional<QString> fileName;

    bool operator==(const FontWeightFile &) const = default;
    static FontWeightFile fromJson(const json::Value &value);
    json::Object toJson() const;
    QString toString() const;
};

size_t qHash(const FontWeightFile &record, size_t seed = 0) noexcept;

struct FontWeightUrl
{
    QString url;
    qint64 weight = 400;

    bool operator==(const FontWeightUrl &) const = default;
};

size_t qHash(const FontWeightUrl &record, size_t seed = 0) noexcept;

struct FontDefinition
{
    static QString systemSource() { return QStringLiteral("system"); }
    static QString cdnSource() { return QStringLiteral("cdn"); }

    QString id;
    QString displayName;
    // "system" for the platform's default font, "cdn" for a downloadable one ("cdn" when the
    // JSON has none).
    QString source = cdnSource();
    // The family name the font is registered under; "" when the JSON has none.
    QString family;
    QList<FontWeightFile> weights;
    // Language codes the font can write; "*" for all.
    QStringList languages;
    QStringList recommendedFor;
    // Sort key, ascending.
    qint64 order = 0;
    // A short badge text.
    std::optional<QString> tag;

    bool operator==(const FontDefinition &) const = default;
    static FontDefinition fromJson(const json::Value &value);
    // All nine keys, "tag" as null when absent.
    json::Object toJson() const;
    QString toString() const;

    bool isSystem() const { return source == systemSource(); }
    // Some entry of `recommendedFor` is the code, both by normalizeFontLanguageCode.
    bool isRecommendedFor(const QString &languageCode) const;
    // The weights' numbers, ascending.
    QList<qint64> weightValues() const;
    // One address per weight file with a non-empty file name, in list order: the base address,
    // "/" and the file name percent-encoded as a URI component.
    QList<FontWeightUrl> weightUrls(const QString &baseUrl) const;
};

size_t qHash(const FontDefinition &record, size_t seed = 0) noexcept;

struct FontCatalog
{
    // 1 when the JSON has none.
    qint64 version = 1;
    // The folder of the font files; Constant::fontCdnBaseUrl() when the JSON has none.
    QString baseUrl;
    QList<FontDefinition> fonts;

    bool operator==(const FontCatalog &) const = default;
    static FontCatalog fromJson(const json::Value &value);
    json::Object toJson() const;
    QString toString() const;

    // The first font with the id.
    std::optional<FontDefinition> byId(const QString &id) const;
    // The first font of the family; none for an empty family.
    std::optional<FontDefinition> byFamily(const QString &family) const;
    // The fonts by `order` (ties in list order); for a non-empty code the fonts recommended for
    // it first, each group in that order.
    QList<FontDefinition> sortedFor(const QString &languageCode) const;
};

size_t qHash(const FontCatalog &record, size_t seed = 0) noexcept;

// The weights a font offers: its own, ascending, or 100 to 900 in steps of 100 when the catalog
// has no such font or it lists no weight.
QList<qint64> supportedFontWeights(const FontCatalog &catalog, const QString &fontId);

} // namespace velmo
