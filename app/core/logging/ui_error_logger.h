#pragma once

// What start-up does with the toolkit's own messages.

namespace velmo {

// Keeps the message handler installed at this moment and installs one that writes every
// critical and fatal message (the toolkit's errors) to the developer log under "bootstrap",
// with the stack where it was reported, and then passes the message on to the kept handler, so
// that a crash reporter installed before still sees it. Other messages go to the kept handler
// unchanged. Installing it again keeps the first kept handler.
void installUiErrorLogger();

// Turns off the untagged debug prints (qDebug() without a logger), so the application's debug
// prints are silent, unless the user configured logging rules (QT_LOGGING_RULES or
// QT_LOGGING_CONF). Named loggers keep their rules; a category filter installed before keeps
// running first.
void silenceDebugPrints();

} // namespace velmo
