#pragma once

// The texts of the missing-arguments page (PageKey::missingArguments): a page scaffold titled
// "Batch import" with its back button shown and the title not centred, whose body is "Missing
// batch import arguments" centred in the theme's medium body text (the English texts).

#include "l10n/app_localizations.h"

#include <QString>

namespace velmo {

struct MissingArgumentsTexts
{
    QString title;
    QString message;
};

MissingArgumentsTexts missingArgumentsTexts(const AppLocalizations &l10n);

} // namespace velmo
