#pragma once

// What the text import editor keeps on the device between runs: the unfinished draft under
// "text_import_draft_v1". It belongs to the signed-in account and goes at sign-in of another
// account and at sign-out.

#include "shared/storage/preferences_store.h"

#include <qcoro/qcorotask.h>

namespace velmo {

inline constexpr char kTextImportDraftKey[] = "text_import_draft_v1";

// Removes the draft; completes once the store committed it, and throws its failure.
QCoro::Task<void> clearTextImportLocalState(PreferencesStore &preferences);

} // namespace velmo
