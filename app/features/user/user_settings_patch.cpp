#include "features/user/user_settings_patch.h"

#include "core/json/json_writer.h"

#include <array>

namespace velmo {

namespace {

constexpr char kVoiceUpdates[] = "ttsVoicePreferenceUpdates";
constexpr char kVoices[] = "ttsVoicePreferences";

bool isContainerPath(const QStringList &path)
{
    static const std::array<QString, 8> containers{
        QString(),
        QStringLiteral("aiPreferences"),
        QStringLiteral("aiPreferences.wordDetailSectionOrders"),
        QStringLiteral("learningDefaults"),
        QStringLiteral("bookTtsPreferences"),
        QStringLiteral("bookTtsPreferences.ttsLanguageByTranscript"),
        QStringLiteral("bookTtsPreferences.localVoiceByLanguage"),
        QStringLiteral("ttsVoicePreferenceUpdates"),
    };
    const QString joined = path.join(u'.');
    for (const QString &container : containers) {
        if (container == joined)
            return true;
    }
    return false;
}

boost::json::string_view keyOf(const QString &key, QByteArray &storage)
{
    storage = key.toUtf8();
    return {storage.constData(), size_t(storage.size())};
}

void visit(const json::Value &value, QStringList &path, json::Object &out)
{
    if (isContainerPath(path) && value.is_object()) {
        for (const auto &member : value.get_object()) {
            path.append(QString::fromUtf8(member.key().data(), qsizetype(member.key().size())));
            visit(member.value(), path, out);
            path.removeLast();
        }
        return;
    }
    QByteArray key;
    out[keyOf(settingsFlatKey(path), key)] = value;
}

// Walks through every key but the last, creating objects where a key is absent or null, and
// gives the object that holds the last key.
json::Object &parentOf(json::Object &root, const QStringList &path)
{
    json::Object *current = &root;
    for (qsizetype i = 0; i + 1 < path.size(); ++i) {
        QByteArray key;
        json::Value &next = (*current)[keyOf(path[i], key)];
        if (!next.is_object())
            next = json::Object();
        current = &next.get_object();
    }
    return *current;
}

QStringList localPath(QStringList path)
{
    if (!path.isEmpty() && path.first() == QLatin1String(kVoiceUpdates))
        path.first() = QLatin1String(kVoices);
    return path;
}

} // namespace

QString settingsFlatKey(const QStringList &path)
{
    json::Array array;
    for (const QString &key : path)
        array.push_back(json::toValue(key));
    return QString::fromUtf8(json::toText(json::Value(std::move(array))));
}

QStringList settingsPath(const QString &flatKey)
{
    const json::Value value = json::parse(flatKey.toUtf8());
    if (!value.is_array())
        throw json::TypeError("A settings key is not a list of keys");
    QStringList path;
    for (const json::Value &key : value.get_array()) {
        if (!key.is_string())
            throw json::TypeError("A settings key holds a non-text key");
        path.append(QString::fromUtf8(key.get_string().data(), qsizetype(key.get_string().size())));
    }
    return path;
}

json::Object flattenSettingsPatch(const json::Object &patch)
{
    json::Object out;
    QStringList path;
    visit(json::Value(patch), path, out);
    return out;
}

json::Object expandSettingsPatch(const json::Object &flat)
{
    json::Object out;
    for (const auto &entry : flat) {
        const QStringList path =
            settingsPath(QString::fromUtf8(entry.key().data(), qsizetype(entry.key().size())));
        if (path.isEmpty())
            continue;
        QByteArray key;
        parentOf(out, path)[keyOf(path.last(), key)] = entry.value();
    }
    return out;
}

json::Object settingsJson(const UserSetting &setting)
{
    json::Object out = json::parse(json::toText(json::Value(setting.toJson()))).as_object();
    if (setting.learningDefaults) {
        if (json::Value *defaults = out.if_contains("learningDefaults");
            defaults && defaults->is_object()) {
            json::Object &object = defaults->get_object();
            QList<std::string> dropped;
            for (const auto &member : object) {
                const QString name =
                    QString::fromUtf8(member.key().data(), qsizetype(member.key().size()));
                if (member.value().is_null() &&
                    !setting.learningDefaults->presentKeys.contains(name))
                    dropped.append(std::string(member.key()));
            }
            for (const std::string &name : dropped)
                object.erase(name);
        }
    }
    return out;
}

UserSetting applySettingsPatch(const UserSetting &setting, const json::Object &flat)
{
    json::Object out = settingsJson(setting);
    for (const auto &entry : flat) {
        const QStringList path = localPath(
            settingsPath(QString::fromUtf8(entry.key().data(), qsizetype(entry.key().size()))));
        if (path.isEmpty())
            continue;
        json::Object &parent = parentOf(out, path);
        QByteArray key;
        if (path.first() == QLatin1String(kVoices) && path.size() == 2 && entry.value().is_null())
            parent.erase(keyOf(path.last(), key));
        else
            parent[keyOf(path.last(), key)] = entry.value();
    }
    return UserSetting::fromJson(json::Value(std::move(out)));
}

bool settingsEntryAcknowledged(const UserSetting &setting, const QString &flatKey,
                               const json::Value &value)
{
    const QStringList original = settingsPath(flatKey);
    const bool missingAnswer =
        !original.isEmpty() && original.first() == QLatin1String(kVoiceUpdates) && value.is_null();
    const QStringList path = localPath(original);

    json::Value expected = value;
    if (path.size() == 3 && path[0] == QStringLiteral("bookTtsPreferences") &&
        path[1] == QStringLiteral("localVoiceByLanguage") && value.is_object()) {
        const BookTtsLocalVoicePreference voice = BookTtsLocalVoicePreference::fromJson(value);
        json::Object normalised;
        normalised["voiceId"] = json::toValue(voice.voiceId);
        normalised["modelId"] =
            voice.modelId ? json::toValue(*voice.modelId) : json::Value(nullptr);
        expected = std::move(normalised);
    }

    const json::Value root(settingsJson(setting));
    const json::Value *current = &root;
    for (const QString &key : path) {
        const json::Object *object = current->if_object();
        if (!object)
            return missingAnswer;
        QByteArray storage;
        current = object->if_contains(keyOf(key, storage));
        if (!current)
            return missingAnswer;
    }
    return *current == expected;
}

} // namespace velmo
