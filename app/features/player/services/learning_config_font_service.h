#pragma once

// Which subtitle font and weight the learning player shows: for the stored global choice at
// start, for a font the user picks, for the content language of the material (a font is also
// remembered per language), and once the server's catalog has arrived. A font the catalog does
// not list shows as "System" (Thai falls back to its bundled looped font), and a weight the font
// lacks becomes the nearest one it has (the lower on a tie). Fonts that are downloaded at run
// time are preheated: their download starts as soon as they are chosen.

#include "core/async/lifetime_guard.h"
#include "features/player/services/learning_config_preferences_store.h"
#include "features/player/services/runtime_font_service.h"
#include "shared/models/font/font_catalog.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace velmo {

struct ResolvedWordFont
{
    QString fontId;
    // 100 to 900.
    int weight = 700;

    bool operator==(const ResolvedWordFont &) const = default;
    QString toString() const;
};

size_t qHash(const ResolvedWordFont &record, size_t seed = 0) noexcept;

struct ResolvedContentLanguageFont
{
    QString fontId;
    int weight = 700;
    // The font remembered for the language that the catalog in memory does not list (yet).
    std::optional<QString> pendingRememberedFontId{};

    ResolvedWordFont font() const { return {fontId, weight}; }

    bool operator==(const ResolvedContentLanguageFont &) const = default;
    QString toString() const;
};

size_t qHash(const ResolvedContentLanguageFont &record, size_t seed = 0) noexcept;

class LearningConfigFontService
{
public:
    static QString systemFontId() { return QStringLiteral("System"); }
    // Ships with the application; never downloaded.
    static QString thaiFallbackFontId() { return QStringLiteral("NotoSansThaiLooped"); }

    // The catalog in memory: the built-in one until the server's has loaded.
    using CatalogGetter = std::function<FontCatalog()>;
    // Loads the catalog once and gives it (the one in memory when loading fails).
    using CatalogLoader = std::function<QCoro::Task<FontCatalog>()>;

    // The font loader outlives the service.
    LearningConfigFontService(LearningConfigPreferencesStore preferences, CatalogGetter catalog,
                              CatalogLoader loadCatalog, RuntimeFontService &fonts);

    // A language code as fonts are chosen by; nothing counts as "".
    static QString normalizeContentLanguage(const std::optional<QString> &language);
    // The weight itself when the font offers it, else the nearest it offers, the lower on a tie;
    // a font the catalog does not list offers 100 to 900.
    static int nearestSupportedWeight(const FontCatalog &catalog, const QString &fontId,
                                      int weight);

    // The stored global choice as shown at start. A listed font whose weight had to change has
    // the new weight stored (awaited); an unlisted one is shown as "System" and left stored.
    QCoro::Task<ResolvedWordFont> resolveLoadedFont(QString fontId, int weight);
    // The user picked a font while reading material in `language`: stored as the global choice
    // and, for a language, as that language's (writes not awaited).
    ResolvedWordFont selectWordTextFamily(const QString &language, int weight,
                                          const QString &fontId);
    // The font of a content language: its remembered font when listed, else the language's
    // fall-back, with the remembered font pending when the catalog does not list it yet. Stores
    // nothing.
    ResolvedContentLanguageFont resolveContentLanguageFont(int weight,
                                                           const QString &language) const;
    // Once the catalog has loaded: the pending font with the nearest weight to the one shown now,
    // when the catalog lists it and it is still the language's remembered font; else nothing.
    QCoro::Task<std::optional<ResolvedWordFont>>
    reapplyRememberedFontAfterCatalog(std::function<int()> currentWeight, QString language,
                                      QString fontId);

private:
    // Starts the download of a listed font that is not the platform's own.
    void preheat(const FontCatalog &catalog, const QString &fontId) const;

    LearningConfigPreferencesStore m_preferences;
    CatalogGetter m_catalog;
    CatalogLoader m_loadCatalog;
    RuntimeFontService &m_fonts;
    LifetimeGuard m_lifetime{"The learning configuration font service"};
};

} // namespace velmo
