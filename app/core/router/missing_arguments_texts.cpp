#include "core/router/missing_arguments_texts.h"

namespace velmo {

MissingArgumentsTexts missingArgumentsTexts(const AppLocalizations &l10n)
{
    return MissingArgumentsTexts{l10n.batchTranscriptMissingArgsTitle(),
                                 l10n.batchTranscriptMissingArgsMessage()};
}

} // namespace velmo
