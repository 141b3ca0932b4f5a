#pragma once

// The "bootstrap" logger: the start-up sequence and the start-up kits of every layer (trusted
// roots, window size, the toolkit's errors, the state-holder observer) write under it.

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcBootstrap)
