#include "shared/models/user/user_word_definition.h"

#include "core/utils/language_matcher.h"
#include "core/utils/white_space.h"

namespace velmo {

QString resolveUserWordDefinition(const UserWord &word, const QString &localeCode,
                                  const std::optional<QString> &nativeLanguage)
{
    if (!isBlank(word.definition))
        return trimWhiteSpace(*word.definition);
    if (!word.vocabulary || !word.vocabulary->translations)
        return QString();
    const QString wanted = isBlank(nativeLanguage) ? localeCode : *nativeLanguage;
    const VocabularyTranslation *first = nullptr;
    for (const VocabularyTranslation &translation : *word.vocabulary->translations) {
        if (isBlank(translation.definition))
            continue;
        if (LanguageMatcher::translationsMatch(translation.language, wanted))
            return trimWhiteSpace(translation.definition);
        if (!first)
            first = &translation;
    }
    if (!first || LanguageMatcher::isOutputVariant(wanted))
        return QString();
    return trimWhiteSpace(first->definition);
}

} // namespace velmo
