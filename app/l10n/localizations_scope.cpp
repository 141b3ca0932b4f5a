#include "l10n/localizations_scope.h"

#include "l10n/app_localizations_catalogs.h"

namespace velmo {

LocalizationsScope::LocalizationsScope(QObject *root)
    : QObject(root)
{
    setObjectName(QStringLiteral("LocalizationsScope"));
}

LocalizationsScope *
LocalizationsScope::install(QObject *root, std::shared_ptr<const AppLocalizations> localizations)
{
    Q_ASSERT(root);
    LocalizationsScope *scope =
        root->findChild<LocalizationsScope *>(QString(), Qt::FindDirectChildrenOnly);
    if (!scope)
        scope = new LocalizationsScope(root);
    scope->setLocalizations(std::move(localizations));
    return scope;
}

LocalizationsScope *LocalizationsScope::find(const QObject *context)
{
    for (const QObject *object = context; object; object = object->parent()) {
        if (auto *scope =
                object->findChild<LocalizationsScope *>(QString(), Qt::FindDirectChildrenOnly))
            return scope;
    }
    return nullptr;
}

const AppLocalizations &LocalizationsScope::defaultLocalizations()
{
    static const AppLocalizationsEn english;
    return english;
}

void LocalizationsScope::setLocalizations(std::shared_ptr<const AppLocalizations> localizations)
{
    if (localizations == m_localizations)
        return;
    m_localizations = std::move(localizations);
    Q_EMIT localizationsChanged();
}

} // namespace velmo
