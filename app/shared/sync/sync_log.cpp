#include "shared/sync/sync_log.h"

Q_LOGGING_CATEGORY(lcOutboxStore, "OutboxStore")
Q_LOGGING_CATEGORY(lcLearningSyncService, "LearningSyncService")
