#pragma once

// The mastery of a word-book word, as the word-book answers and requests carry it.

#include "core/json/json_reader.h"

namespace velmo {

enum class UserWordStatus { mastered, unmastered };

inline const json::EnumCodec<UserWordStatus> &userWordStatusCodec()
{
    static const json::EnumCodec<UserWordStatus> codec(
        "UserWordStatus", {
                              {UserWordStatus::mastered, "mastered", "MASTERED"},
                              {UserWordStatus::unmastered, "unmastered", "UNMASTERED"},
                          });
    return codec;
}

} // namespace velmo
