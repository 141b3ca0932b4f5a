#pragma once

// The definition a word-book entry shows: the user's own, else a dictionary definition in the
// wanted language.

#include "shared/models/user/user_word.h"

#include <QString>

#include <optional>

namespace velmo {

// The entry's own `definition`, trimmed, when it is not blank. Otherwise, among the vocabulary's
// translations with a non-blank definition, the definition of the first whose language is the
// wanted one by LanguageMatcher::translationsMatch, the wanted language being `nativeLanguage`
// or, when that is absent or blank, `localeCode`; when none is, the first such definition,
// unless the wanted language is a regional output variant (LanguageMatcher::isOutputVariant),
// which gets "". "" when there is nothing to show. Definitions come out trimmed.
QString resolveUserWordDefinition(const UserWord &word, const QString &localeCode,
                                  const std::optional<QString> &nativeLanguage);

} // namespace velmo
