#include "l10n/app_localizations.h"

#include "l10n/localizations_scope.h"

#include <QHash>

#include <algorithm>

namespace velmo {

AppLocalizations::AppLocalizations(const QString &localeName, const l10n::CatalogData &data)
    : m_localeName(canonicalizedLocaleName(localeName))
    , m_data(&data)
{}

AppLocalizations::~AppLocalizations() = default;

AppLocale AppLocalizations::locale() const
{
    return AppLocale::parse(m_localeName);
}

QString AppLocalizations::canonicalizedLocaleName(const QString &name)
{
    if (name == u"C")
        return QStringLiteral("en_ISO");
    if (name.size() <= 4)
        return name;
    const auto isSeparator = [](QChar c) { return c == u'-' || c == u'_'; };
    qsizetype separator = -1;
    if (isSeparator(name[2]))
        separator = 2;
    else if (isSeparator(name[3]))
        separator = 3;
    else
        return name;
    QString region = name.mid(separator + 1);
    if (region.size() < 4)
        region = region.toUpper();
    return name.left(separator) + u'_' + region;
}

const AppLocalizations &AppLocalizations::of(const QObject *context)
{
    if (const LocalizationsScope *scope = LocalizationsScope::find(context)) {
        if (const AppLocalizations *catalog = scope->localizations().get())
            return *catalog;
    }
    return LocalizationsScope::defaultLocalizations();
}

QLatin1StringView AppLocalizations::messageKey(int id)
{
    if (id < 0 || id >= l10n::kMessageCount)
        return {};
    return QLatin1StringView(l10n::kMessageKeys[id]);
}

QLatin1StringView AppLocalizations::messageArgumentKinds(int id)
{
    if (id < 0 || id >= l10n::kMessageCount)
        return {};
    return QLatin1StringView(l10n::kMessageArguments[id]);
}

int AppLocalizations::messageId(QLatin1StringView key)
{
    static const QHash<QLatin1StringView, int> ids = [] {
        QHash<QLatin1StringView, int> made;
        made.reserve(l10n::kMessageCount);
        for (int id = 0; id < l10n::kMessageCount; ++id)
            made.insert(QLatin1StringView(l10n::kMessageKeys[id]), id);
        return made;
    }();
    return ids.value(key, -1);
}

QString AppLocalizations::message(int id, std::span<const MessageValue> arguments) const
{
    if (id < 0 || id >= l10n::kMessageCount)
        return QString();
    return format(id, arguments);
}

QString AppLocalizations::constant(int id) const
{
    return l10n::formatMessage(*m_data, id, {});
}

QString AppLocalizations::format(int id, std::span<const MessageValue> arguments) const
{
    return l10n::formatMessage(*m_data, id, arguments);
}

UnsupportedLocaleError::UnsupportedLocaleError(const AppLocale &locale)
    : std::invalid_argument(
          "AppLocalizations has no catalog for the locale \"" + locale.toString().toStdString() +
          "\"; the supported languages are de, en, es, fr, ja, ko, pt, ru, th, vi and zh")
    , m_locale(locale)
{}

} // namespace velmo
