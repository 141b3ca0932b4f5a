#include "core/utils/stack_trace.h"

#include <boost/stacktrace.hpp>

#include <string>

namespace velmo {

namespace {

// Deep enough for any start-up or event-handler error; deeper frames are the event loop's.
constexpr std::size_t kMaxFrames = 64;

} // namespace

QStringList currentStackTrace()
{
    // Skips this function's own frame.
    const boost::stacktrace::stacktrace trace(1, kMaxFrames);
    QStringList lines;
    lines.reserve(qsizetype(trace.size()));
    int index = 0;
    for (const boost::stacktrace::frame &frame : trace) {
        lines.append(QStringLiteral("#%1 %2").arg(index++).arg(
            QString::fromStdString(boost::stacktrace::to_string(frame))));
    }
    return lines;
}

} // namespace velmo
