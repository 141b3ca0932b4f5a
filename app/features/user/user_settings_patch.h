#pragma once

// Settings patches: a change of the user's settings is a nested JSON object holding only the
// changed values. The sync works on its flat form, one entry per leaf keyed by the leaf's path
// written as compact JSON text (["aiPreferences","wordDetailSectionOrders","en"]). A patch is
// split into leaves only below the container paths (the top, "aiPreferences",
// "aiPreferences.wordDetailSectionOrders", "learningDefaults", "bookTtsPreferences",
// "bookTtsPreferences.ttsLanguageByTranscript", "bookTtsPreferences.localVoiceByLanguage",
// "ttsVoicePreferenceUpdates"); every other value, objects and lists included, is one leaf.
//
// "ttsVoicePreferenceUpdates" exists only for the server: locally it stands for
// "ttsVoicePreferences", and a null under it removes that language's voice.

#include "core/json/json.h"
#include "shared/models/user/user_setting.h"

#include <QString>
#include <QStringList>

namespace velmo {

// The flat key of a path.
QString settingsFlatKey(const QStringList &path);
// The path of a flat key; throws json::FormatError or json::TypeError for a damaged key.
QStringList settingsPath(const QString &flatKey);

// Nested patch to flat patch, leaves in the patch's order.
json::Object flattenSettingsPatch(const json::Object &patch);
// Flat patch to the nested object sent to the server.
json::Object expandSettingsPatch(const json::Object &flat);
// The settings as plain JSON; learning defaults the server never sent are not written as null.
json::Object settingsJson(const UserSetting &setting);
// The settings with the flat patch applied.
UserSetting applySettingsPatch(const UserSetting &setting, const json::Object &flat);
// Whether the settings returned by the server hold the entry.
bool settingsEntryAcknowledged(const UserSetting &setting, const QString &flatKey,
                               const json::Value &value);

} // namespace velmo
