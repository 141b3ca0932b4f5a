#pragma once

// The environment file: service keys and links that ship with the application's assets as
// ".env" and are loaded once at start.

#include <QHash>
#include <QString>

#include <optional>
#include <stdexcept>

namespace velmo {

// The environment file is missing, empty or unreadable.
class EnvironmentError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// A value was read before the environment file was loaded.
class EnvironmentNotInitializedError : public std::logic_error
{
public:
    EnvironmentNotInitializedError()
        : std::logic_error("NotInitializedError: the environment file has not been loaded")
    {}
};

class Environment
{
public:
    // "KEY=value" lines; blank lines and "#" comments are ignored, quotes around a value are
    // dropped, and a malformed line is skipped with a log line.
    static Environment parse(QByteArrayView text);
    // Throws EnvironmentError when the file is missing, empty or unreadable.
    static Environment load(const QString &path);

    std::optional<QString> value(const QString &key) const;
    QString valueOr(const QString &key, const QString &fallback) const
    {
        return value(key).value_or(fallback);
    }
    qsizetype size() const { return m_values.size(); }

private:
    QHash<QString, QString> m_values;
};

// The process-wide environment, installed once the file is loaded.
class EnvironmentStore
{
public:
    static void install(Environment environment);
    static bool isInitialized();
    // Throws EnvironmentNotInitializedError before install().
    static const Environment &get();
    // Forgets the installed environment (tests only start afresh this way).
    static void clear();
};

} // namespace velmo
