#include "shared/repository/library_entry_repository.h"

#include "core/utils/record_hash.h"
#include "core/utils/record_text.h"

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

} // namespace velmo
