#pragma once

// A user collection of transcripts, as far as transcripts use it. Like the content-source
// records it keeps the object it was read from and writes it back with `name` in place.

#include "core/json/json_reader.h"
#include "core/json/json_writer.h"
#include "core/json/shared_object.h"

#include <QString>

namespace velmo {

struct Collection
{
    QString name;
    json::SharedObject members;

    bool operator==(const Collection &other) const { return toJson() == other.toJson(); }
    static Collection fromJson(const json::Value &value);
    json::Object toJson() const;
    QString toString() const;
};

} // namespace velmo
