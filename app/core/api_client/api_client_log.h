#pragma once

// The logger names this module writes its developer log lines under.

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcApiClient)
Q_DECLARE_LOGGING_CATEGORY(lcApiClientPost)
Q_DECLARE_LOGGING_CATEGORY(lcApiClientErrors)
Q_DECLARE_LOGGING_CATEGORY(lcApiClientSse)
Q_DECLARE_LOGGING_CATEGORY(lcSseStreamParser)
