#pragma once

// The logger names this module writes its developer log lines under. "bootstrap" is the base
// layer's, so the kits that start-up uses log under the same one.

#include "core/logging/bootstrap_log.h"
