#include "shared/models/word/personal_word_tag.h"

#include "core/utils/record_hash.h"
#include "core/utils/record_text.h"

namespace velmo {

PersonalWordTag PersonalWordTag::fromJson(const json::Value &value)
{
    const json::ObjectReader in(value, "PersonalWordTag");
    PersonalWordTag tag;
    tag.id = in.required<qint64>("id");
    tag.name = in.required<QString>("name");
    tag.wordIds = in.optional<QList<qint64>>("wordIds").value_or(QList<qint64>());
    tag.snipIds = in.optional<QList<qint64>>("snipIds").value_or(QList<qint64>());
    return tag;
}

json::Object PersonalWordTag::toJson() const
{
    json::ObjectWriter out;
    out.set("id", id).set("name", name).set("wordIds", wordIds).set("snipIds", snipIds);
    return out.take();
}

QString PersonalWordTag::toString() const
{
    return RecordText("PersonalWordTag")
        .field("id", id)
        .field("name", name)
        .field("wordIds", wordIds)
        .field("snipIds", snipIds)
        .take();
}

VELMO_RECORD_HASH(PersonalWordTag)

} // namespace velmo
