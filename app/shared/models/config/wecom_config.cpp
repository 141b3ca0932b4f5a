#include "shared/models/config/wecom_config.h"

#include "core/utils/record_hash.h"
#include "core/utils/record_text.h"

namespace velmo {

WeComSceneConfig WeComSceneConfig::fromJson(const json::Value &value)
{
    const json::ObjectReader in(value, "WeComSceneConfig");
    WeComSceneConfig scene;
    scene.name = in.required<QString>("name");
    scene.scene = in.required<QString>("scene");
    scene.contactUrl = in.required<QString>("contactUrl");
    scene.contactQrImageUrl = in.required<QString>("contactQrImageUrl");
    scene.welcomeText = in.required<QString>("welcomeText");
    scene.groupQrImageUrl = in.required<QString>("groupQrImageUrl");
    scene.state = in.optional<QString>("state");
    scene.language = in.optional<QString>("language");
    scene.enabled = in.valueOr<bool>("enabled", true);
    return scene;
}

json::Object WeComSceneConfig::toJson() const
{
    json::ObjectWriter out;
    out.set("name", name)
        .set("scene", scene)
        .set("contactUrl", contactUrl)
        .set("contactQrImageUrl", contactQrImageUrl)
        .set("welcomeText", welcomeText)
        .set("groupQrImageUrl", groupQrImageUrl)
        .set("state", state)
        .set("language", language)
        .set("enabled", enabled);
    return out.take();
}

QString WeComSceneConfig::toString() const
{
    return RecordText("WeComSceneConfig")
        .field("name", name)
        .field("scene", scene)
        .field("contactUrl", contactUrl)
        .field("contactQrImageUrl", contactQrImageUrl)
        .field("welcomeText", welcomeText)
        .field("groupQrImageUrl", groupQrImageUrl)
        .field("state", state)
        .field("language", language)
        .field("enabled", enabled)
        .take();
}

WeComConfig WeComConfig::fromJson(const json::Value &value)
{
    const json::ObjectReader in(value, "WeComConfig");
    WeComConfig config;
    config.corpId = in.required<QString>("corpId");
    config.type = in.required<QString>("type");
    config.url = in.required<QString>("url");
    config.qrImageUrl = in.optional<QString>("qrImageUrl");
    config.scenes = in.valueOr<QList<WeComSceneConfig>>("scenes", {});
    return config;
}

json::Object WeComConfig::toJson() const
{
    json::ObjectWriter out;
    out.set("corpId", corpId)
        .set("type", type)
        .set("url", url)
        .set("qrImageUrl", qrImageUrl)
        .set("scenes", scenes);
    return out.take();
}

QString WeComConfig::toString() const
{
    return RecordText("WeComConfig")
        .field("corpId", corpId)
        .field("type", type)
        .field("url", url)
        .field("qrImageUrl", qrImageUrl)
        .field("scenes", scenes)
        .take();
}

VELMO_RECORD_HASH(WeComSceneConfig)
VELMO_RECORD_HASH(WeComConfig)

} // namespace velmo
