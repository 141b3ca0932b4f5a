#include "shared/repository/repository_log.h"

Q_LOGGING_CATEGORY(lcPlayProgressRepository, "PlayProgressRepository")
