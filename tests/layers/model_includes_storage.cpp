// Must not compile: a data-model record sees no store.
#include "shared/storage/box_store.h"
