#pragma once

// The message interface: every text the application shows is one of its messages, answered by
// the catalog of the interface language. A catalog is immutable and holds nothing but its locale
// name and its static texts; screens read the catalog in force with AppLocalizations::of.
//
//     const AppLocalizations &l10n = AppLocalizations::of(this);
//     label->setText(l10n.speakerLabel(3));

#include "l10n/app_locale.h"
#include "l10n/message_format.h"

#include <QLatin1StringView>
#include <QList>
#include <QString>

#include <functional>
#include <span>
#include <stdexcept>

class QObject;

namespace velmo {

class AppLocalizations
{
public:
    virtual ~AppLocalizations();

    // The canonical name of the locale the catalog was made for ("en", "de", "zh_CN",
    // "zh_Hant_TW"). Plural messages choose their forms by it; screens pass it to date and number
    // formatting.
    const QString &localeName() const { return m_localeName; }
    // The catalog's locale read from its name.
    AppLocale locale() const;

    // The canonical form of a locale name: "C" becomes "en_ISO"; a name of at most four characters
    // stays; otherwise the third, else the fourth character, when it is "-" or "_", separates the
    // language from the rest, which is joined with "_" and written in capitals when shorter than
    // four characters ("zh-cn" becomes "zh_CN", "zh_Hant_TW" stays). Any other name stays.
    static QString canonicalizedLocaleName(const QString &name);

    // The catalog in force for a screen object: the one installed on the object or its nearest
    // ancestor (LocalizationsScope), else the English catalog. Never absent.
    static const AppLocalizations &of(const QObject *context);

    // The fourteen locales that have a catalog.
    static QList<AppLocale> supportedLocales();

    // Every message by its position in the catalog, for tools, tests and measurements.
    static int messageCount() { return l10n::kMessageCount; }
    static QLatin1StringView messageKey(int id);
    // The kinds of a message's arguments, one letter each: "i" integer, "t" text, "v" value,
    // "s" select key; empty for a constant message.
    static QLatin1StringView messageArgumentKinds(int id);
    // The position of a message by its key, or -1.
    static int messageId(QLatin1StringView key);
    // The text of a message by position; arguments as for its accessor.
    QString message(int id, std::span<const MessageValue> arguments = {}) const;

#include "l10n/app_localizations_accessors.inc"

protected:
    AppLocalizations(const QString &localeName, const l10n::CatalogData &data);
    AppLocalizations(const AppLocalizations &) = default;
    AppLocalizations &operator=(const AppLocalizations &) = delete;

private:
    QString constant(int id) const;
    QString format(int id, std::span<const MessageValue> arguments) const;

    QString m_localeName;
    const l10n::CatalogData *m_data;
};

// The error of a catalog lookup for a locale that has no catalog.
class UnsupportedLocaleError : public std::invalid_argument
{
public:
    explicit UnsupportedLocaleError(const AppLocale &locale);

    const AppLocale &locale() const { return m_locale; }

private:
    AppLocale m_locale;
};

} // namespace velmo
