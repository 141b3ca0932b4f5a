#pragma once

// Arguments that every message of the catalogs accepts, by the kinds its signature lists
// (AppLocalizations::messageArgumentKinds): 3 for a number, "other" for a select's key and "x"
// for any other text.

#include "l10n/message_format.h"

#include <QLatin1StringView>
#include <QString>

#include <vector>

namespace velmo::l10n_testing {

inline std::vector<MessageValue> sampleArguments(QLatin1StringView kinds)
{
    std::vector<MessageValue> arguments;
    for (char kind : kinds) {
        if (kind == 'i')
            arguments.emplace_back(3);
        else if (kind == 's')
            arguments.emplace_back(QStringLiteral("other"));
        else
            arguments.emplace_back(QStringLiteral("x"));
    }
    return arguments;
}

} // namespace velmo::l10n_testing
