#include "core/router/router_log.h"

Q_LOGGING_CATEGORY(lcRouter, "Router")
Q_LOGGING_CATEGORY(lcRouteGuards, "RouteGuards")
