#pragma once

// The box store: named boxes of typed records, all in one folder (the storage folder), sharing
// one registry of record adapters. Boxes are opened by their owners and stay open until closed.

#include "shared/storage/box.h"
#include "shared/storage/type_registry.h"

#include <QString>

#include <map>
#include <memory>

namespace velmo {

class BoxStore
{
public:
    // An empty folder keeps every box in memory only.
    BoxStore(QString folder, std::shared_ptr<TypeRegistry> registry);
    ~BoxStore();
    BoxStore(const BoxStore &) = delete;
    BoxStore &operator=(const BoxStore &) = delete;

    const QString &folder() const { return m_folder; }
    TypeRegistry &registry() const { return *m_registry; }

    // The open box of that name, opened now when needed. Throws BoxError; the other boxes are
    // not affected.
    Box &openBox(const QString &name);
    // The open box of that name, or null.
    Box *box(const QString &name) const;
    bool isBoxOpen(const QString &name) const { return box(name) != nullptr; }
    void closeBox(const QString &name);

    // Commits every open box's pending changes on the calling thread. False when one failed.
    bool flush();
    void closeAll();

private:
    QString m_folder;
    std::shared_ptr<TypeRegistry> m_registry;
    std::map<QString, std::unique_ptr<Box>> m_boxes;
};

// The store in the storage folder, with the colour adapter (id 200) and the time-of-day adapter
// (id 201) registered when those ids are still free. Opens no box.
std::unique_ptr<BoxStore>
initBoxStoreResilient(const QString &storageFolder,
                      std::shared_ptr<TypeRegistry> registry = TypeRegistry::process());

} // namespace velmo
