#pragma once

// The logger names the router writes its developer log lines under.

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcRouter)
Q_DECLARE_LOGGING_CATEGORY(lcRouteGuards)
