#include "features/player/services/learning_config_font_service.h"

#include "core/async/await_commit.h"
#include "core/utils/language_matcher.h"
#include "core/utils/record_hash.h"
#include "core/utils/record_text.h"

#include <QUrl>

#include <cstdlib>

namespace velmo {

QString ResolvedWordFont::toString() const
{
    return RecordText("ResolvedWordFont").field("fontId", fontId).field("weight", weight).take();
}

QString ResolvedContentLanguageFont::toString() const
{
    return RecordText("ResolvedContentLanguageFont")
        .field("fontId", fontId)
        .field("weight", weight)
        .field("pendingRememberedFontId", pendingRememberedFontId)
        .take();
}

VELMO_RECORD_HASH(ResolvedWordFont)
VELMO_RECORD_HASH(ResolvedContentLanguageFont)

LearningConfigFontService::LearningConfigFontService(LearningConfigPreferencesStore preferences,
                                                     CatalogGetter catalog,
                                                     CatalogLoader loadCatalog,
                                                     RuntimeFontService &fonts)
    : m_preferences(std::move(preferences))
    , m_catalog(std::move(catalog))
    , m_loadCatalog(std::move(loadCatalog))
    , m_fonts(fonts)
{}

QString LearningConfigFontService::normalizeContentLanguage(const std::optional<QString> &language)
{
    return normalizeFontLanguageCode(language.value_or(QString()));
}

int LearningConfigFontService::nearestSupportedWeight(const FontCatalog &catalog,
                                                      const QString &fontId, int weight)
{
    const QList<qint64> weights = supportedFontWeights(catalog, fontId);
    if (weights.contains(weight))
        return weight;
    // Ascending: a later weight wins only when strictly nearer, so a tie keeps the lower.
    qint64 nearest = weights.constFirst();
    for (const qint64 offered : weights) {
        if (std::llabs(offered - weight) < std::llabs(nearest - weight))
            nearest = offered;
    }
    return int(nearest);
}

void LearningConfigFontService::preheat(const FontCatalog &catalog, const QString &fontId) const
{
    const std::optional<FontDefinition> font = catalog.byId(fontId);
    if (!font || font->isSystem())
        return;
    QList<FontWeightUrl> files;
    for (const FontWeightFile &file : font->weights) {
        if (!file.fileName || file.fileName->isEmpty())
            continue;
        // The file name is a path below the catalog's folder: its slashes stay.
        const QByteArray path = QUrl::toPercentEncoding(*file.fileName, "/!$&'()*+,;=:@");
        files.append({catalog.baseUrl + QLatin1Char('/') + QString::fromLatin1(path), file.weight});
    }
    m_fonts.ensureLoaded(font->family, catalog.version, files);
}

QCoro::Task<ResolvedWordFont> LearningConfigFontService::resolveLoadedFont(QString fontId,
                                                                           int weight)
{
    const FontCatalog catalog = m_catalog();
    const bool listed = catalog.byId(fontId).has_value();
    const QString shown = listed ? fontId : systemFontId();
    preheat(catalog, shown);
    const int nearest = nearestSupportedWeight(catalog, shown, weight);
    if (listed && nearest != weight)
        co_await awaitCommit(m_preferences.saveWordFontWeight(nearest));
    co_return ResolvedWordFont{shown, nearest};
}

ResolvedWordFont LearningConfigFontService::selectWordTextFamily(const QString &language,
                                                                 int weight, const QString &fontId)
{
    const FontCatalog catalog = m_catalog();
    const QString shown = catalog.byId(fontId) ? fontId : systemFontId();
    preheat(catalog, shown);
    const int nearest = nearestSupportedWeight(catalog, shown, weight);
    m_preferences.saveWordTextFamily(shown);
    if (!language.isEmpty())
        m_preferences.saveWordTextFamilyForLanguage(language, shown);
    if (nearest != weight)
        m_preferences.saveWordFontWeight(nearest);
    return {shown, nearest};
}

ResolvedContentLanguageFont
LearningConfigFontService::resolveContentLanguageFont(int weight, const QString &language) const
{
    const FontCatalog catalog = m_catalog();
    const std::optional<QString> remembered = m_preferences.getWordTextFamilyForLanguage(language);
    const bool listed = remembered && catalog.byId(*remembered);
    QString fontId;
    if (listed)
        fontId = *remembered;
    else
        fontId = language == u"th" ? thaiFallbackFontId() : systemFontId();
    preheat(catalog, fontId);
    ResolvedContentLanguageFont resolved;
    resolved.fontId = fontId;
    resolved.weight = nearestSupportedWeight(catalog, fontId, weight);
    if (remembered && !listed)
        resolved.pendingRememberedFontId = remembered;
    return resolved;
}

QCoro::Task<std::optional<ResolvedWordFont>>
LearningConfigFontService::reapplyRememberedFontAfterCatalog(std::function<int()> currentWeight,
                                                             QString language, QString fontId)
{
    const LifetimeToken alive = m_lifetime.token();
    const FontCatalog catalog = co_await m_loadCatalog();
    if (!alive || !catalog.byId(fontId))
        co_return std::nullopt;
    // The user may have picked another font for the language meanwhile.
    if (m_preferences.getWordTextFamilyForLanguage(language) != fontId)
        co_return std::nullopt;
    preheat(catalog, fontId);
    co_return ResolvedWordFont{fontId, nearestSupportedWeight(catalog, fontId, currentWeight())};
}

} // namespace velmo
