#pragma once

// JSON values to and from the engine's node trees. A tree built here lives as long as the
// MpvNodeTree that built it; the engine copies what it is given.

#include "core/json/json.h"

#include <mpv/client.h>

#include <deque>
#include <string>
#include <vector>

namespace velmo {

class MpvNodeTree
{
public:
    // Texts, numbers, flags, lists and maps; null becomes an empty node.
    mpv_node build(const json::Value &value);

private:
    std::deque<std::string> m_texts;
    std::deque<std::vector<mpv_node>> m_values;
    std::deque<std::vector<char *>> m_keys;
    std::deque<mpv_node_list> m_lists;
};

json::Value mpvNodeToJson(const mpv_node &node);

} // namespace velmo
