#include "shared/storage/preferences_store.h"

#include "core/json/json.h"
#include "core/logging/log.h"
#include "core/platform/known_folders.h"
#include "shared/storage/file_utils.h"
#include "shared/storage/storage_log.h"
#include "shared/storage/storage_writer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "core/utils/record_hash.h"
#include <cmath>
#include <iterator>
#include <mutex>
#include <vector>

namespace velmo {

namespace {

PreferenceValue readValue(const json::Value &value)
{
    switch (value.kind()) {
    case boost::json::kind::bool_:
        return value.get_bool();
    case boost::json::kind::int64:
        return qint64(value.get_int64());
    case boost::json::kind::double_:
        return value.get_double();
    case boost::json::kind::string:
        return json::toQString(value.get_string());
    case boost::json::kind::array: {
        QStringList list;
        for (const json::Value &item : value.get_array()) {
            if (!item.is_string())
                return OtherPreference{json::toText(value)};
            list.append(json::toQString(item.get_string()));
        }
        return list;
    }
    default:
        return OtherPreference{json::toText(value)};
    }
}

json::Value writeValue(const PreferenceValue &value)
{
    return std::visit(
        [](const auto &typed) -> json::Value {
            using T = std::decay_t<decltype(typed)>;
            if constexpr (std::is_same_v<T, bool>) {
                return json::Value(typed);
            } else if constexpr (std::is_same_v<T, qint64>) {
                return json::Value(static_cast<std::int64_t>(typed));
            } else if constexpr (std::is_same_v<T, double>) {
                return json::Value(typed);
            } else if constexpr (std::is_same_v<T, QString>) {
                return json::Value(json::fromQString(typed));
            } else if constexpr (std::is_same_v<T, QStringList>) {
                json::Array array;
                array.reserve(size_t(typed.size()));
                for (const QString &item : typed)
                    array.emplace_back(json::fromQString(item));
                return json::Value(std::move(array));
            } else {
                return json::parse(typed.json);
            }
        },
        value);
}

QByteArray serialise(const QMap<QString, PreferenceValue> &values)
{
    json::Object object;
    object.reserve(size_t(values.size()));
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        object.emplace(json::fromQString(it.key()), writeValue(it.value()));
    return json::toText(json::Value(std::move(object)));
}

} // namespace

// The storage thread's side: its own copy of the values, the changes not yet applied to it and
// who waits for them. Handing over changes rather than the whole map keeps a set cheap on the UI
// thread however large the preferences are.
struct PreferencesWriter
{
    QString path;
    // Set for a store that saves nothing: why every write fails.
    QString refusal;
    std::mutex writeMutex; // held while the file is written; guards `values`
    QMap<QString, PreferenceValue> values;
    std::mutex pendingMutex;
    std::vector<PreferenceChange> pending;
    std::vector<std::shared_ptr<QPromise<void>>> waiting;

    void add(std::vector<PreferenceChange> changes, std::shared_ptr<QPromise<void>> done)
    {
        std::lock_guard lock(pendingMutex);
        if (pending.empty())
            pending = std::move(changes);
        else
            std::move(changes.begin(), changes.end(), std::back_inserter(pending));
        waiting.push_back(std::move(done));
    }

    // Gives the writer a copy of its own, made away from the UI thread.
    void detach()
    {
        std::lock_guard writeLock(writeMutex);
        values.detach();
    }

    bool write()
    {
        std::lock_guard writeLock(writeMutex);
        std::vector<PreferenceChange> changes;
        std::vector<std::shared_ptr<QPromise<void>>> done;
        {
            std::lock_guard lock(pendingMutex);
            changes.swap(pending);
            done.swap(waiting);
        }
        if (done.empty())
            return true;
        for (PreferenceChange &change : changes) {
            if (change.kind == PreferenceChange::Kind::Clear)
                values.clear();
            else if (change.value)
                values.insert(change.key, std::move(*change.value));
            else
                values.remove(change.key);
        }
        bool ok = true;
        try {
            if (!refusal.isEmpty())
                throw PreferencesError(refusal);
            storage::writeFileAtomically(path, serialise(values));
        } catch (const PreferencesError &error) {
            ok = false;
            const auto failure = std::make_exception_ptr(error);
            for (const auto &promise : done)
                promise->setException(failure);
        } catch (const std::exception &error) {
            ok = false;
            qCWarning(lcStorage).noquote()
                << logEvent(QStringLiteral("preferences_write_failed"),
                            {{QStringLiteral("error"), QString::fromUtf8(error.what())}});
            const auto failure = std::make_exception_ptr(
                PreferencesError(QStringLiteral("Cannot write the preferences: ") +
                                 QString::fromUtf8(error.what())));
            for (const auto &promise : done)
                promise->setException(failure);
        }
        for (const auto &promise : done)
            promise->finish();
        return ok;
    }
};

std::unique_ptr<PreferencesStore> PreferencesStore::open(const QString &filePath)
{
    QMap<QString, PreferenceValue> values;
    QFile file(filePath);
    if (file.exists()) {
        if (!file.open(QIODevice::ReadOnly))
            throw PreferencesError(QStringLiteral("Cannot read the preferences file %1: %2")
                                       .arg(filePath, file.errorString()));
        const QByteArray bytes = file.readAll();
        json::Value parsed;
        try {
            parsed = json::parse(bytes);
        } catch (const json::FormatError &error) {
            throw PreferencesError(QStringLiteral("The preferences file %1 is not valid: %2")
                                       .arg(filePath, QString::fromUtf8(error.what())));
        }
        if (!parsed.is_object())
            throw PreferencesError(
                QStringLiteral("The preferences file %1 does not hold an object").arg(filePath));
        for (const auto &member : parsed.get_object()) {
            if (!member.value().is_null())
                values.insert(json::toQString(member.key()), readValue(member.value()));
        }
    }
    return std::unique_ptr<PreferencesStore>(new PreferencesStore(filePath, std::move(values)));
}

std::unique_ptr<PreferencesStore> PreferencesStore::unsaved(const QString &filePath,
                                                            const QString &reason)
{
    std::unique_ptr<PreferencesStore> store(new PreferencesStore(filePath, {}));
    store->m_writer->refusal = reason;
    return store;
}

PreferencesStore::PreferencesStore(QString filePath, QMap<QString, PreferenceValue> values)
    : m_filePath(std::move(filePath))
    , m_values(std::move(values))
    , m_writer(std::make_shared<PreferencesWriter>())
{
    m_writer->path = m_filePath;
    m_writer->values = m_values;
    storage::submitWrite([writer = m_writer] { writer->detach(); });
}

PreferencesStore::~PreferencesStore()
{
    flush();
}

std::optional<PreferenceValue> PreferencesStore::value(const QString &key) const
{
    const auto it = m_values.constFind(key);
    if (it == m_values.cend())
        return std::nullopt;
    return *it;
}

QFuture<void> PreferencesStore::setDouble(const QString &key, double value)
{
    if (!std::isfinite(value))
        throw PreferencesError(
            QStringLiteral("The preference \"%1\" cannot hold a value that is not finite")
                .arg(key));
    return setValue(key, value);
}

QFuture<void> PreferencesStore::setValue(const QString &key, PreferenceValue value)
{
    if (const double *number = std::get_if<double>(&value); number && !std::isfinite(*number))
        throw PreferencesError(
            QStringLiteral("The preference \"%1\" cannot hold a value that is not finite")
                .arg(key));
    m_values.insert(key, value);
    m_turnChanges.push_back({PreferenceChange::Kind::Set, key, std::move(value)});
    return noteChange();
}

QFuture<void> PreferencesStore::remove(const QString &key)
{
    m_values.remove(key);
    m_turnChanges.push_back({PreferenceChange::Kind::Set, key, std::nullopt});
    return noteChange();
}

QFuture<void> PreferencesStore::clear()
{
    m_values.clear();
    m_turnChanges.clear();
    m_turnChanges.push_back({PreferenceChange::Kind::Clear, {}, std::nullopt});
    return noteChange();
}

QFuture<void> PreferencesStore::noteChange()
{
    if (!m_turnDone) {
        m_turnDone = std::make_shared<QPromise<void>>();
        m_turnDone->start();
        // One commit for all the changes of this turn of the event loop.
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (!m_turnDone)
                    return;
                handOver();
                storage::submitWrite([writer = m_writer] { writer->write(); });
            },
            Qt::QueuedConnection);
    }
    return m_turnDone->future();
}

void PreferencesStore::handOver()
{
    m_writer->add(std::move(m_turnChanges), std::move(m_turnDone));
    m_turnChanges.clear();
    m_turnDone.reset();
}

bool PreferencesStore::flush()
{
    if (m_turnDone)
        handOver();
    return m_writer->write();
}

std::unique_ptr<PreferencesStore>
openSharedPreferencesResilient(const std::function<QString()> &applicationSupportFolder)
{
    auto filePath = [&applicationSupportFolder] {
        return QDir(applicationSupportFolder())
            .filePath(QLatin1String(PreferencesStore::kFileName));
    };
    try {
        return PreferencesStore::open(filePath());
    } catch (const std::exception &error) {
        qCWarning(lcStorageStartup).noquote()
            << QStringLiteral("SharedPreferences load failed: ") + QString::fromUtf8(error.what());
    }
    try {
        const QString path = filePath();
        if (QFileInfo::exists(path)) {
            // A copy for inspection, replacing an earlier one. The file goes only once its copy
            // is safe: a file that could not be read for a moment is not lost with it.
            const QString corrupt = path + QStringLiteral(".corrupt");
            try {
                if (QFileInfo::exists(corrupt) && !QFile::remove(corrupt))
                    throw std::runtime_error(
                        QString(QStringLiteral("cannot replace the earlier copy ") + corrupt)
                            .toStdString());
                storage::copyFileSynced(path, corrupt);
            } catch (const std::exception &error) {
                const QString reason = QString::fromUtf8(error.what());
                qCWarning(lcStorageStartup).noquote()
                    << QStringLiteral("Kept corrupt prefs file, it could not be copied aside: ") +
                           reason +
                           QStringLiteral(
                               "; preferences are not saved until a start can set it aside");
                return PreferencesStore::unsaved(
                    path,
                    QStringLiteral(
                        "The preferences are not saved: the unreadable file %1 could not be set aside: %2")
                        .arg(path, reason));
            }
            QFile file(path);
            if (!file.remove())
                throw std::runtime_error(QString(QStringLiteral("cannot delete ") + path +
                                                 QStringLiteral(": ") + file.errorString())
                                             .toStdString());
            qCWarning(lcStorageStartup).noquote()
                << QStringLiteral("Deleted corrupt prefs file: ") + path;
        }
    } catch (const std::exception &error) {
        qCWarning(lcStorageStartup).noquote()
            << QStringLiteral("Failed to clear corrupt prefs file: ") +
                   QString::fromUtf8(error.what());
    }
    return PreferencesStore::open(filePath());
}

std::unique_ptr<PreferencesStore> openSharedPreferencesResilient()
{
    return openSharedPreferencesResilient(&platform::applicationSupportFolder);
}

VELMO_RECORD_HASH(OtherPreference)

} // namespace velmo
