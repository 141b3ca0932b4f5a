#include "shared/storage/box_store.h"

#include "core/logging/log.h"
#include "shared/storage/storage_log.h"

namespace velmo {

BoxStore::BoxStore(QString folder, std::shared_ptr<TypeRegistry> registry)
    : m_folder(std::move(folder))
    , m_registry(std::move(registry))
{}

BoxStore::~BoxStore()
{
    closeAll();
}

Box &BoxStore::openBox(const QString &name)
{
    if (Box *open = box(name))
        return *open;
    std::unique_ptr<Box> opened = Box::open(m_folder, name, m_registry);
    Box &result = *opened;
    m_boxes[name] = std::move(opened);
    return result;
}

Box *BoxStore::box(const QString &name) const
{
    const auto it = m_boxes.find(name);
    return it == m_boxes.end() ? nullptr : it->second.get();
}

void BoxStore::closeBox(const QString &name)
{
    const auto it = m_boxes.find(name);
    if (it == m_boxes.end())
        return;
    it->second->close();
    m_boxes.erase(it);
}

bool BoxStore::flush()
{
    bool ok = true;
    for (auto &[name, box] : m_boxes)
        ok = box->flush() && ok;
    return ok;
}

void BoxStore::closeAll()
{
    for (auto &[name, box] : m_boxes)
        box->close();
    m_boxes.clear();
}

std::unique_ptr<BoxStore> initBoxStoreResilient(const QString &storageFolder,
                                                std::shared_ptr<TypeRegistry> registry)
{
    auto store = std::make_unique<BoxStore>(storageFolder, registry);
    // An id that is already taken keeps its adapter.
    auto registerWhenFree = [&registry](std::shared_ptr<const TypeAdapter> adapter) {
        if (registry->isRegistered(adapter->typeId()))
            return;
        try {
            registry->registerAdapter(std::move(adapter));
        } catch (const BoxError &error) {
            qCWarning(lcStorage).noquote() << QString::fromUtf8(error.what());
        }
    };
    registerWhenFree(std::make_shared<ColorAdapter>());
    registerWhenFree(std::make_shared<TimeOfDayAdapter>());
    return store;
}

} // namespace velmo
