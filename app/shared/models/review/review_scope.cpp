#include "shared/models/review/review_scope.h"

#include "core/utils/record_hash.h"
#include "core/utils/record_text.h"

namespace velmo {

namespace {

QList<ReviewItemType> readItemTypes(const json::ObjectReader &in)
{
    const json::Value *value = in.find("itemTypes");
    if (!value)
        return {};
    if (!value->is_array())
        json::throwTypeError("itemTypes", "list", *value);
    QList<ReviewItemType> types;
    for (const json::Value &element : value->get_array())
        types.append(reviewItemTypeCodec().decode(&element));
    return types;
}

json::Value itemTypesValue(const QList<ReviewItemType> &types)
{
    json::Array array;
    for (ReviewItemType type : types)
        array.push_back(json::toValue(reviewItemTypeCodec().encode(type)));
    return json::Value(std::move(array));
}

QString itemTypesText(const QList<ReviewItemType> &types)
{
    QStringList names;
    for (ReviewItemType type : types)
        names.append(reviewItemTypeCodec().debugName(type));
    return QLatin1Char('[') + names.join(QStringLiteral(", ")) + QLatin1Char(']');
}

} // namespace

const json::EnumCodec<ReviewTagMatch> &reviewTagMatchCodec()
{
    static const json::EnumCodec<ReviewTagMatch> codec("ReviewTagMatch",
                                                       {
                                                           {ReviewTagMatch::any, "any", "any"},
                                                           {ReviewTagMatch::all, "all", "all"},
                                                       });
    return codec;
}

const json::EnumCodec<ReviewUntagged> &reviewUntaggedCodec()
{
    static const json::EnumCodec<ReviewUntagged> codec(
        "ReviewUntagged", {
                              {ReviewUntagged::include, "include", "include"},
                              {ReviewUntagged::exclude, "exclude", "exclude"},
                          });
    return codec;
}

ReviewScope ReviewScope::fromJson(const json::Value &value)
{
    const json::ObjectReader in(value, "ReviewScope");
    ReviewScope scope;
    scope.languages = in.valueOr<QStringList>("languages", {});
    scope.tagIds = in.valueOr<QList<qint64>>("tagIds", {});
    scope.itemTypes = readItemTypes(in);
    scope.tagMatch = in.valueOr("tagMatch", reviewTagMatchCodec(), ReviewTagMatch::any);
    scope.excludedTagIds = in.valueOr<QList<qint64>>("excludedTagIds", {});
    scope.untagged = in.optional("untagged", reviewUntaggedCodec());
    scope.levels = in.valueOr<QStringList>("levels", {});
    scope.excludedLevels = in.valueOr<QStringList>("excludedLevels", {});
    scope.examTags = in.valueOr<QStringList>("examTags", {});
    scope.examTagMatch = in.valueOr("examTagMatch", reviewTagMatchCodec(), ReviewTagMatch::any);
    scope.excludedExamTags = in.valueOr<QStringList>("excludedExamTags", {});
    return scope;
}

json::Object ReviewScope::toJson() const
{
    json::ObjectWriter out;
    out.set("languages", languages)
        .set("tagIds", tagIds)
        .set("itemTypes", itemTypesValue(itemTypes))
        .set("tagMatch", tagMatch, reviewTagMatchCodec())
        .set("excludedTagIds", excludedTagIds)
        .set("untagged", untagged, reviewUntaggedCodec())
        .set("levels", levels)
        .set("excludedLevels", excludedLevels)
        .set("examTags", examTags)
        .set("examTagMatch", examTagMatch, reviewTagMatchCodec())
        .set("excludedExamTags", excludedExamTags);
    return out.take();
}

QString ReviewScope::toString() const
{
    return RecordText("ReviewScope")
        .field("languages", languages)
        .field("tagIds", tagIds)
        .field("itemTypes", itemTypesText(itemTypes))
        .field("tagMatch", tagMatch, reviewTagMatchCodec())
        .field("excludedTagIds", excludedTagIds)
        .field("untagged", untagged, reviewUntaggedCodec())
        .field("levels", levels)
        .field("excludedLevels", excludedLevels)
        .field("examTags", examTags)
        .field("examTagMatch", examTagMatch, reviewTagMatchCodec())
        .field("excludedExamTags", excludedExamTags)
        .take();
}

ReviewScopeTag ReviewScopeTag::fromJson(const json::Value &value)
{
    const json::ObjectReader in(value, "ReviewScopeTag");
    ReviewScopeTag tag;
    tag.id = in.required<qint64>("id");
    tag.name = in.required<QString>("name");
    return tag;
}

json::Object ReviewScopeTag::toJson() const
{
    json::ObjectWriter out;
    out.set("id", id).set("name", name);
    return out.take();
}

QString ReviewScopeTag::toString() const
{
    return RecordText("ReviewScopeTag").field("id", id).field("name", name).take();
}

ReviewScopeOptions ReviewScopeOptions::fromJson(const json::Value &value)
{
    const json::ObjectReader in(value, "ReviewScopeOptions");
    ReviewScopeOptions options;
    options.languages = in.valueOr<QStringList>("languages", {});
    options.tags = in.valueOr<QList<ReviewScopeTag>>("tags", {});
    return options;
}

json::Object ReviewScopeOptions::toJson() const
{
    json::ObjectWriter out;
    out.set("languages", languages).set("tags", tags);
    return out.take();
}

QString ReviewScopeOptions::toString() const
{
    return RecordText("ReviewScopeOptions")
        .field("languages", languages)
        .field("tags", tags)
        .take();
}

VELMO_RECORD_HASH(ReviewScope)
VELMO_RECORD_HASH(ReviewScopeTag)
VELMO_RECORD_HASH(ReviewScopeOptions)

} // namespace velmo
