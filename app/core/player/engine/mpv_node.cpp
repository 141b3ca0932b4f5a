#include "core/player/engine/mpv_node.h"

namespace velmo {

mpv_node MpvNodeTree::build(const json::Value &value)
{
    mpv_node node{};
    if (value.is_string()) {
        const std::string &text = m_texts.emplace_back(value.as_string().c_str());
        node.format = MPV_FORMAT_STRING;
        node.u.string = const_cast<char *>(text.c_str());
    } else if (value.is_bool()) {
        node.format = MPV_FORMAT_FLAG;
        node.u.flag = value.as_bool() ? 1 : 0;
    } else if (value.is_int64() || value.is_uint64()) {
        node.format = MPV_FORMAT_INT64;
        node.u.int64 = value.is_int64() ? value.as_int64() : int64_t(value.as_uint64());
    } else if (value.is_double()) {
        node.format = MPV_FORMAT_DOUBLE;
        node.u.double_ = value.as_double();
    } else if (value.is_array() || value.is_object()) {
        std::vector<mpv_node> &values = m_values.emplace_back();
        std::vector<char *> &keys = m_keys.emplace_back();
        if (value.is_array()) {
            for (const json::Value &item : value.as_array())
                values.push_back(build(item));
        } else {
            for (const auto &entry : value.as_object()) {
                const std::string &key = m_texts.emplace_back(entry.key());
                keys.push_back(const_cast<char *>(key.c_str()));
                values.push_back(build(entry.value()));
            }
        }
        mpv_node_list &list = m_lists.emplace_back();
        list.num = int(values.size());
        list.values = values.data();
        list.keys = value.is_object() ? keys.data() : nullptr;
        node.format = value.is_array() ? MPV_FORMAT_NODE_ARRAY : MPV_FORMAT_NODE_MAP;
        node.u.list = &list;
    } else {
        node.format = MPV_FORMAT_NONE;
    }
    return node;
}

json::Value mpvNodeToJson(const mpv_node &node)
{
    switch (node.format) {
    case MPV_FORMAT_STRING:
    case MPV_FORMAT_OSD_STRING:
        return json::Value(node.u.string ? node.u.string : "");
    case MPV_FORMAT_FLAG:
        return json::Value(node.u.flag != 0);
    case MPV_FORMAT_INT64:
        return json::Value(std::int64_t(node.u.int64));
    case MPV_FORMAT_DOUBLE:
        return json::Value(node.u.double_);
    case MPV_FORMAT_NODE_ARRAY: {
        json::Array array;
        for (int i = 0; node.u.list && i < node.u.list->num; ++i)
            array.push_back(mpvNodeToJson(node.u.list->values[i]));
        return json::Value(std::move(array));
    }
    case MPV_FORMAT_NODE_MAP: {
        json::Object object;
        for (int i = 0; node.u.list && i < node.u.list->num; ++i)
            object[node.u.list->keys[i]] = mpvNodeToJson(node.u.list->values[i]);
        return json::Value(std::move(object));
    }
    default:
        return json::Value(nullptr);
    }
}

} // namespace velmo
