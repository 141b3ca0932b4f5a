#pragma once

// The catalog in force for a window and everything inside it. The application shell installs a
// scope on its root when the locale is resolved and replaces the catalog when the locale changes;
// screens read it through AppLocalizations::of and rebuild their texts on localizationsChanged.

#include "l10n/app_localizations.h"

#include <QObject>

#include <memory>

namespace velmo {

class LocalizationsScope : public QObject
{
    Q_OBJECT

public:
    // Puts `localizations` in force for `root` and every object below it, replacing the catalog
    // of a scope already installed there. The scope is a child of `root`.
    static LocalizationsScope *install(QObject *root,
                                       std::shared_ptr<const AppLocalizations> localizations);
    // The scope of `context` or of its nearest ancestor, or none.
    static LocalizationsScope *find(const QObject *context);
    // The catalog used where no scope is installed: English.
    static const AppLocalizations &defaultLocalizations();

    std::shared_ptr<const AppLocalizations> localizations() const { return m_localizations; }
    void setLocalizations(std::shared_ptr<const AppLocalizations> localizations);

Q_SIGNALS:
    void localizationsChanged();

private:
    explicit LocalizationsScope(QObject *root);

    std::shared_ptr<const AppLocalizations> m_localizations;
};

} // namespace velmo
