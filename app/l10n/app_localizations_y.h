#pragma once

// Texts the catalog builds from codes: language names in the interface language and the
// message for a failed SMS request.

#include "l10n/app_localizations.h"

#include <QString>

namespace velmo {

class AppLocalizationsY
{
public:
    // The name of a language code in the interface language: the catalog's own names for
    // traditional Chinese of Taiwan and of Hong Kong, traditional Chinese, Chinese, English,
    // Japanese, Korean, German, French, Russian and Cantonese (matched on the code's translation
    // language code or on its part before the first "-" or "_"); otherwise the configured-language
    // message for that first part, which shows `fallbackName` for languages it does not name.
    static QString languageDisplayName(const AppLocalizations &l10n, const QString &code,
                                       const QString &fallbackName);

    // The name of a language option: with `isOutput` the code "zh" reads as simplified Chinese;
    // otherwise languageDisplayName with the option's Chinese name under a Chinese interface and
    // its English name under any other.
    static QString languageOptionName(const AppLocalizations &l10n, const QString &code,
                                      const QString &chineseName, const QString &englishName,
                                      bool isOutput = false);

    // The same for a language record with `code`, `language` (its Chinese name) and `languageEn`.
    template<typename LanguageRecord>
    static QString languageOptionName(const AppLocalizations &l10n, const LanguageRecord &config,
                                      bool isOutput = false)
    {
        return languageOptionName(l10n, config.code, config.language, config.languageEn, isOutput);
    }

    // The message for an SMS error code: numbers outside mainland China are refused with their own
    // message; every other code is a failed send.
    static QString smsSendErrorMessage(const AppLocalizations &l10n, const QString &code);
};

} // namespace velmo
