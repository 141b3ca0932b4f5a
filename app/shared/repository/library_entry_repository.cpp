#include "shared/repository/library_entry_repository.h"

#include "core/utils/record_hash.h"
#include "core/utils/record_text.h"
#include "shared/repository/repository_parse.h"

namespace velmo {

QString LibraryFolderParent::toString() const
{
    return RecordText("LibraryFolderParent").field("parentId", parentId).take();
}

VELMO_RECORD_HASH(LibraryFolderParent)

LibraryEntryListResult LibraryEntryListResult::fromData(const json::Value &data)
{
    LibraryEntryListResult page;
    if (!data.is_object())
        return page;
    const json::ObjectReader in(data, "LibraryEntryListResult");
    page.entries = in.optional<QList<LibraryEntry>>("entries").value_or(QList<LibraryEntry>());
    const json::Value *parent = data.get_object().if_contains("parent");
    if (parent && !parent->is_null()) {
        const json::ObjectReader folder(*parent, "parent");
        const json::Value *id = parent->get_object().if_contains("id");
        if (!id || !json::isInteger(*id))
            throw json::TypeError("parent: `id` must be an integer");
        page.parent = LibraryFolderParent{folder.optional<qint64>("parentId")};
    }
    page.sortPreference = in.optional<QString>("sortPreference");
    return page;
}

QString LibraryEntryListResult::toString() const
{
    return RecordText("LibraryEntryListResult")
        .field("entries", entries)
        .field("sortPreference", sortPreference)
        .field("parent", parent)
        .take();
}

VELMO_RECORD_HASH(LibraryEntryListResult)

QCoro::Task<LibraryEntryListResult>
LibraryEntryRepository::list(std::optional<qint64> parentId) const
{
    GetOptions options;
    if (parentId)
        options.queryParameters["parentId"] = *parentId;
    const ApiResult<LibraryEntryListResult> result = co_await client().get<LibraryEntryListResult>(
        path(), &LibraryEntryListResult::fromData, std::move(options));
    co_return result.dataOrThrow();
}

QCoro::Task<LibraryEntryListResult> LibraryEntryRepository::listAll() const
{
    GetOptions options;
    options.queryParameters["all"] = true;
    const ApiResult<LibraryEntryListResult> result = co_await client().get<LibraryEntryListResult>(
        path(), &LibraryEntryListResult::fromData, std::move(options));
    if (result.isFailure())
        co_return LibraryEntryListResult();
    co_return result.data();
}

QCoro::Task<std::optional<LibraryEntry>>
LibraryEntryRepository::update(qint64 id, std::optional<QString> name,
                               std::optional<qint64> parentId, bool clearParent) const
{
    json::Object body;
    if (name)
        body["name"] = json::toValue(*name);
    if (clearParent)
        body["parentId"] = nullptr;
    else if (parentId)
        body["parentId"] = *parentId;
    PatchOptions options;
    options.data = repository_parse::jsonBody(std::move(body));
    const auto result = co_await client().patch<LibraryEntry>(
        path(u"/") + QString::number(id), parse::record<LibraryEntry>(), std::move(options));
    if (result.isFailure())
        co_return std::nullopt;
    co_return result.data();
}

QCoro::Task<void> LibraryEntryRepository::remove(qint64 id) const
{
    const auto result = co_await client().deleteResource<json::Value>(
        path(u"/") + QString::number(id), repository_parse::ignored());
    if (result.isFailure())
        throw PlainException(QStringLiteral("Failed to delete library entry"));
}

QCoro::Task<void> LibraryEntryRepository::setSortPreference(qint64 id,
                                                            std::optional<QString> sort) const
{
    PatchOptions options;
    options.data = repository_parse::jsonBody(
        json::Object{{"sort", sort ? json::toValue(*sort) : json::Value(nullptr)}});
    const auto result = co_await client().patch<json::Value>(
        path(u"/") + QString::number(id) + QStringLiteral("/sort-preference"),
        repository_parse::ignored(), std::move(options));
    if (result.isFailure())
        throw PlainException(QStringLiteral("Failed to update sort preference"));
}

} // namespace velmo
