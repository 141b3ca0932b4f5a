#pragma once

// The coach voices the server offers for retelling, and the choice of a valid voice id. Read
// only: the records have no JSON writing of their own.

#include "core/json/json_reader.h"

#include <QList>
#include <QString>

#include <optional>

namespace velmo {

// The coach voice used when none, or an unknown one, is chosen.
inline QString defaultRetellingCoachVoiceId()
{
    return QStringLiteral("longanqian_v3.1");
}

// Every text is read trimmed; missing or null texts take their defaults.
struct RetellingCoachVoice
{
    QString voiceId;
    QString gender = QStringLiteral("female");
    QString labelZh;
    QString label;
    QString traitZh;
    QString trait;
    std::optional<QString> coverUrl;

    // `labelZh` for the interface language "zh", `label` for every other; no fallback between
    // the two when the chosen one is empty. The same for the traits.
    QString labelForLanguage(const QString &languageCode) const;
    QString traitForLanguage(const QString &languageCode) const;

    static RetellingCoachVoice fromJson(const json::Value &value);
};

struct RetellingVoiceCatalog
{
    // The usable voices in the server's order: entries that are not objects, and voices without
    // an id, are left out.
    QList<RetellingCoachVoice> voices;

    static RetellingVoiceCatalog fromJson(const json::Value &value);
};

// The voice id to use: the default for no id; the id itself when no voices are known or when a
// known voice has exactly this id; otherwise the default.
QString resolveRetellingCoachVoiceId(const std::optional<QString> &voiceId,
                                     const QList<RetellingCoachVoice> &voices = {},
                                     const QString &defaultVoiceId = defaultRetellingCoachVoiceId());

} // namespace velmo
