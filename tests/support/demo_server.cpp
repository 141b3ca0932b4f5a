#include "support/demo_server.h"

namespace velmo::testing {

namespace {

json::Array demoLanguages()
{
    json::Array languages;
    const char *const codes[][3] = {
        {"en", "英语", "English"}, {"ja", "日语", "Japanese"}, {"zh", "中文", "Chinese"}};
    for (const auto &code : codes)
        languages.push_back(json::Object{{"code", code[0]},
                                         {"language", code[1]},
                                         {"languageEn", code[2]},
                                         {"countryCode", code[0]}});
    return languages;
}

} // namespace

DemoServer::DemoServer()
{
    install(m_server);
}

void DemoServer::install(LoopbackHttpServer &server)
{
    server.on("GET", "/health", {ServerResponse::json(200, json::Object{{"ok", true}})});
    setChannelFlags(server, json::Object{});
    server.on("GET", "/config/expression-catalog",
              [](const RecordedRequest &) { return ServerResponse::envelope(json::Value()); });
    server.on("GET", "/config/learn-language",
              [](const RecordedRequest &) { return ServerResponse::envelope(demoLanguages()); });
    server.on("GET", "/config/language-select",
              [](const RecordedRequest &) { return ServerResponse::envelope(json::Array{}); });
    server.setFallback(
        [](const RecordedRequest &) { return ServerResponse::envelope(json::Object{}); });
}

void DemoServer::setChannelFlags(LoopbackHttpServer &server, json::Object flags)
{
    server.on("GET", "/app-version/channel-flags",
              [flags](const RecordedRequest &) { return ServerResponse::envelope(flags); });
}

} // namespace velmo::testing
