#pragma once

// The logger names the media engine adapters write under. Coroutines log through these plain
// functions: a logging statement inside a coroutine puts a type of its file into the frame.

#include <QLoggingCategory>
#include <QString>

Q_DECLARE_LOGGING_CATEGORY(lcMediaKitAdapter)

namespace velmo::media_kit_log {

void info(const QString &line);
void warning(const QString &line);

} // namespace velmo::media_kit_log
