#include "features/text_import/text_import_local_state.h"

#include "core/async/await_commit.h"

namespace velmo {

QCoro::Task<void> clearTextImportLocalState(PreferencesStore &preferences)
{
    co_await awaitCommit(preferences.remove(QLatin1String(kTextImportDraftKey)));
}

} // namespace velmo
