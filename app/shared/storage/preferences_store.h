#pragma once

// The preferences store: one file of typed key-value preferences in the application support
// folder, whose keys belong to many parts of the application. Reads are synchronous from memory
// and see every earlier write. Writes change memory at once; the changes of one turn of the event
// loop are committed together, atomically (temporary file, then rename), on the storage thread.
// Each write returns a future that finishes once the file holding it is written, or holds a
// PreferencesError.
//
// Coroutines that reach the store across waits check lifetime() (GuardedRef) after every wait.
//
// Values keep their kind: a getter of one kind gives nothing for a value of another kind (an
// integer read as text, a real read as an integer).

#include "core/async/lifetime_guard.h"

#include <QByteArray>
#include <QFuture>
#include <QMap>
#include <QObject>
#include <QPromise>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <variant>
#include <vector>

namespace velmo {

class PreferencesError : public std::runtime_error
{
public:
    explicit PreferencesError(const QString &message)
        : std::runtime_error(message.toStdString())
    {}
};

// A stored value of a kind the store does not read (written by something else), kept as found.
struct OtherPreference
{
    QByteArray json;
    bool operator==(const OtherPreference &) const = default;
};

size_t qHash(const OtherPreference &record, size_t seed = 0) noexcept;

using PreferenceValue = std::variant<bool, qint64, double, QString, QStringList, OtherPreference>;

struct PreferencesWriter;

// One change handed to the storage thread: a value set (or removed, without a value), or all
// values cleared.
struct PreferenceChange
{
    enum class Kind { Set, Clear };
    Kind kind = Kind::Set;
    QString key;
    std::optional<PreferenceValue> value;
};

class PreferencesStore : public QObject
{
    Q_OBJECT
public:
    static constexpr char kFileName[] = "preferences.json";

    // A missing file gives an empty store. Throws PreferencesError when the file cannot be read
    // or is not a preferences file.
    static std::unique_ptr<PreferencesStore> open(const QString &filePath);
    // An empty store kept in memory only, that leaves the file at `filePath` as it is: every
    // write changes memory and its future fails with `reason`.
    static std::unique_ptr<PreferencesStore> unsaved(const QString &filePath,
                                                     const QString &reason);
    // Writes what is still pending.
    ~PreferencesStore() override;

    const QString &filePath() const { return m_filePath; }

    std::optional<bool> getBool(const QString &key) const { return get<bool>(key); }
    std::optional<qint64> getInt(const QString &key) const { return get<qint64>(key); }
    std::optional<double> getDouble(const QString &key) const { return get<double>(key); }
    std::optional<QString> getString(const QString &key) const { return get<QString>(key); }
    std::optional<QStringList> getStringList(const QString &key) const
    {
        return get<QStringList>(key);
    }
    std::optional<PreferenceValue> value(const QString &key) const;
    bool containsKey(const QString &key) const { return m_values.contains(key); }
    QStringList keys() const { return m_values.keys(); }

    QFuture<void> setBool(const QString &key, bool value) { return setValue(key, value); }
    QFuture<void> setInt(const QString &key, qint64 value) { return setValue(key, value); }
    // Throws PreferencesError for a value that is not finite.
    QFuture<void> setDouble(const QString &key, double value);
    QFuture<void> setString(const QString &key, const QString &value)
    {
        return setValue(key, value);
    }
    QFuture<void> setStringList(const QString &key, const QStringList &value)
    {
        return setValue(key, value);
    }
    QFuture<void> setValue(const QString &key, PreferenceValue value);
    QFuture<void> remove(const QString &key);
    QFuture<void> clear();

    // Writes every change made so far, now, on the calling thread. False when writing failed.
    bool flush();

    // Ends when the store is destroyed.
    LifetimeToken lifetime() const { return m_lifetime.token(); }

private:
    PreferencesStore(QString filePath, QMap<QString, PreferenceValue> values);

    template<typename T>
    std::optional<T> get(const QString &key) const
    {
        const auto it = m_values.constFind(key);
        if (it == m_values.cend())
            return std::nullopt;
        if (const T *typed = std::get_if<T>(&*it))
            return *typed;
        return std::nullopt;
    }

    // Notes a change of memory and gives the future of the commit that will hold it.
    QFuture<void> noteChange();
    // Hands the current values and the turn's promise to the writer.
    void handOver();

    QString m_filePath;
    QMap<QString, PreferenceValue> m_values;
    std::shared_ptr<PreferencesWriter> m_writer;
    std::vector<PreferenceChange> m_turnChanges;
    std::shared_ptr<QPromise<void>> m_turnDone;
    LifetimeGuard m_lifetime{"The preferences store"};
};

// Opens the preferences file in the application support folder. When it cannot be read, it is
// copied to the same name + ".corrupt", deleted, and the store opens again, empty; a second
// failure is thrown to the caller. When the copy fails the file is kept for the next start to
// try again, and this run gets an empty store that saves nothing (PreferencesStore::unsaved).
std::unique_ptr<PreferencesStore>
openSharedPreferencesResilient(const std::function<QString()> &applicationSupportFolder);
std::unique_ptr<PreferencesStore> openSharedPreferencesResilient();

} // namespace velmo
