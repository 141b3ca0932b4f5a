#include "shared/storage/persisted_state_store.h"

#include "shared/storage/box_files.h"

namespace velmo {

std::unique_ptr<PersistedStateStore> PersistedStateStore::open(const QString &folder)
{
    // The box holds JSON texts only: it needs no record adapters.
    static const std::shared_ptr<const TypeRegistry> noAdapters = std::make_shared<TypeRegistry>();
    return std::unique_ptr<PersistedStateStore>(new PersistedStateStore(
        Box::open(folder, QLatin1String(kPersistedStateBoxName), noAdapters)));
}

} // namespace velmo
