#pragma once

// The customer-service contact on WeCom and the contacts of particular scenes (the developers'
// chat, the learning community of one language, the fallback community).

#include "core/json/json_reader.h"
#include "core/json/json_writer.h"

#include <QList>
#include <QString>
#include <optional>

namespace velmo {

struct WeComSceneConfig
{
    // Title of the contact's QR-code dialog.
    QString name;
    // "developer_chat", "community", "fallback", ...
    QString scene;
    QString contactUrl;
    QString contactQrImageUrl;
    QString welcomeText;
    // Offered to users who have already added the contact.
    QString groupQrImageUrl;
    std::optional<QString> state;
    // The learning language whose community the scene is; absent for no particular language.
    std::optional<QString> language;
    bool enabled = true;

    bool operator==(const WeComSceneConfig &) const = default;
    static WeComSceneConfig fromJson(const json::Value &value);
    json::Object toJson() const;
    QString toString() const;
};

size_t qHash(const WeComSceneConfig &record, size_t seed = 0) noexcept;

struct WeComConfig
{
    QString corpId;
    // Kind of the general contact, as the server names it.
    QString type;
    // Opens the general customer-service contact.
    QString url;
    std::optional<QString> qrImageUrl;
    QList<WeComSceneConfig> scenes;

    bool operator==(const WeComConfig &) const = default;
    static WeComConfig fromJson(const json::Value &value);
    json::Object toJson() const;
    QString toString() const;
};

size_t qHash(const WeComConfig &record, size_t seed = 0) noexcept;

} // namespace velmo
