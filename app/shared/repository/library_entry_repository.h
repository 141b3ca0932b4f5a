#pragma once

// The entries of the user's library and its folders under the prefix "/library/entries".

#include "core/api_client/repository_frame.h"
#include "shared/models/library/library_entry.h"

#include <QList>
#include <QString>

#include <optional>

#include <qcoro/qcorotask.h>

namespace velmo {

// The folder that holds the listed folder.
struct LibraryFolderParent
{
    // Nothing when the listed folder lies at the top level.
    std::optional<qint64> parentId;

    bool operator==(const LibraryFolderParent &) const = default;
    QString toString() const;
};

size_t qHash(const LibraryFolderParent &record, size_t seed = 0) noexcept;

// One page of the library.
struct LibraryEntryListResult
{
    // In the server's order.
    QList<LibraryEntry> entries;
    // The order the server keeps for this folder.
    std::optional<QString> sortPreference;
    // Present when the listed folder is not the top level.
    std::optional<LibraryFolderParent> parent;

    bool operator==(const LibraryEntryListResult &) const = default;
    // Data that is not an object gives the empty page. `parent`, when present, must be an
    // object with an integer `id`; its `parentId` is an integer or null.
    static LibraryEntryListResult fromData(const json::Value &data);
    QString toString() const;
};

size_t qHash(const LibraryEntryListResult &record, size_t seed = 0) noexcept;

class LibraryEntryRepository : public Repository
{
public:
    explicit LibraryEntryRepository(ApiClient &client,
                                    QString prefix = QStringLiteral("/library/entries"))
        : Repository(std::move(prefix), client)
    {}

    // GET <prefix>, with the query `parentId` only for a folder below the top level. Throws
    // ApiException with the failure's message (an unreadable page included).
    QCoro::Task<LibraryEntryListResult> list(std::optional<qint64> parentId = std::nullopt) const;
    // GET <prefix> with `all` true: the whole tree, or the empty page on any failure.
    QCoro::Task<LibraryEntryListResult> listAll() const;
    // PATCH <prefix>/<id> with `name` when given, and `parentId` null when `clearParent` (back to
    // the top level), else `parentId` when given: the entry, or nothing on any failure.
    QCoro::Task<std::optional<LibraryEntry>> update(qint64 id,
                                                    std::optional<QString> name = std::nullopt,
                                                    std::optional<qint64> parentId = std::nullopt,
                                                    bool clearParent = false) const;
    // DELETE <prefix>/<id>; any data, or none, is success. Throws PlainException "Failed to
    // delete library entry" for any failure.
    QCoro::Task<void> remove(qint64 id) const;
    // PATCH <prefix>/<id>/sort-preference with `sort` (null for the default order). Throws
    // PlainException "Failed to update sort preference" for any failure.
    QCoro::Task<void> setSortPreference(qint64 id, std::optional<QString> sort) const;
};

} // namespace velmo
