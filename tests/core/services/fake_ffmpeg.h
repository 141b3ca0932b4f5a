#pragma once

// The media tests' stand-in ffmpeg: a script that records each call's arguments, answers
// "-version", prints the scenario's standard output and error and exits as the scenario says; and
// the one backend over it that the test program binds for FfmpegService.

#include "core/scope/root_binding.h"
#include "core/services/ffmpeg_backend_subprocess.h"
#include "support/await_task.h"
#include "support/fake_clock.h"
#include "support/recording_crash_reporter.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <memory>

namespace velmo::testing {

// Restores an environment variable when the scope ends.
class ScopedEnv
{
public:
    ScopedEnv(const char *name, const QByteArray &value)
        : m_name(name)
        , m_had(qEnvironmentVariableIsSet(name))
        , m_old(qgetenv(name))
    {
        qputenv(name, value);
    }
    ~ScopedEnv()
    {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    const char *m_name;
    bool m_had;
    QByteArray m_old;
};

inline void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

inline QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A stand-in ffmpeg: records each call's arguments, answers "-version", prints the scenario's
// standard output and error and exits as the scenario says ("signal" ends it by SIGKILL). A
// scenario with a file "delegate" hands each call on to the program that file names.
inline const char *const fakeFfmpegScript = R"(#!/bin/sh
home=$(dirname "$0")
for a in "$@"; do
  if [ "$a" = "-version" ]; then
    echo "$*" >> "$home/version-calls"
    echo "ffmpeg version 9.9-fake Copyright"
    echo "built with nothing"
    exit 0
  fi
done
dir="$FAKE_FFMPEG_SCENARIO"
printf '%s\n' "$*" >> "$dir/calls"
if [ -f "$dir/delegate" ]; then prog=$(cat "$dir/delegate"); exec "$prog" "$@"; fi
[ -f "$dir/stdout" ] && cat "$dir/stdout"
[ -f "$dir/stderr" ] && cat "$dir/stderr" >&2
code=0
[ -f "$dir/exit" ] && code=$(cat "$dir/exit")
if [ "$code" = "signal" ]; then kill -9 $$; fi
exit "$code"
)";

// The program-wide backend over the stand-in, bound like the application root binds it.
class FakeFfmpegEnvironment
{
public:
    static FakeFfmpegEnvironment &get()
    {
        static FakeFfmpegEnvironment environment;
        return environment;
    }

    QString home() const { return m_home.path(); }
    RecordingCrashReporter reporter;

private:
    FakeFfmpegEnvironment()
    {
        const QString script = m_home.filePath(QStringLiteral("ffmpeg"));
        writeFile(script, fakeFfmpegScript);
        QFile::setPermissions(script, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                          QFileDevice::ExeOwner);
        ScopedEnv path("BRISKO_FFMPEG_PATH", "  " + script.toUtf8() + "  ");
        m_backend = std::make_unique<SubprocessFfmpegBackend>(
            reporter, m_clock, SubprocessFfmpegBackend::productionLocator());
        // The locator reads the variable at initialisation.
        awaitTask(m_backend->initialize());
        m_binding = std::make_unique<RootBinding<FfmpegBackend>>(*m_backend);
    }

    QTemporaryDir m_home;
    FakeClock m_clock;
    std::unique_ptr<SubprocessFfmpegBackend> m_backend;
    std::unique_ptr<RootBinding<FfmpegBackend>> m_binding;
};

// A folder of one scenario for the stand-in: files "stdout", "stderr", "exit"; it records the
// calls in "calls". run() points the stand-in at it for one call.
class FakeFfmpegScenario
{
public:
    void script(const char *name, const QByteArray &bytes)
    {
        writeFile(m_dir.filePath(QString::fromLatin1(name)), bytes);
    }
    QStringList calls() const
    {
        return QString::fromUtf8(readFile(m_dir.filePath(QStringLiteral("calls"))))
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    // Runs the task that `start` makes with the stand-in pointed at this scenario.
    template<typename Start>
    auto run(Start &&start)
    {
        ScopedEnv scenario("FAKE_FFMPEG_SCENARIO", m_dir.path().toUtf8());
        return awaitTask(start());
    }
    QByteArray path() const { return m_dir.path().toUtf8(); }

private:
    QTemporaryDir m_dir;
};

} // namespace velmo::testing
