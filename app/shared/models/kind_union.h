#pragma once

// Unions tagged by `kind`: the tag stands inside the alternative's own JSON object. Reading looks
// at the tag and reads the matching alternative from the same object; the alternative keeps its
// tag as a text field, written as its last key and left out of comparisons and text forms.

#include "core/json/json.h"

#include <QString>
#include <string>

namespace velmo {

// The tag text an alternative carries; every two tags compare equal, so a record's defaulted
// comparison ignores it.
struct UnionKindTag
{
    QString text;

    bool operator==(const UnionKindTag &) const { return true; }
    friend size_t qHash(const UnionKindTag &, size_t seed = 0) noexcept { return seed; }
};

// A union's tag that names none of its alternatives, or is missing. The message shows the tag as
// it was sent ("null" when missing): `Invalid union type "album"!`.
class UnionTagError : public json::TypeError
{
public:
    UnionTagError(std::string key, std::string unionName, const json::Value *tag);

    const std::string &key() const { return m_key; }
    const std::string &unionName() const { return m_unionName; }

private:
    std::string m_key;
    std::string m_unionName;
};

} // namespace velmo
