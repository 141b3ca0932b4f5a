#include "shared/storage/box_database.h"

#include "shared/storage/file_utils.h"
#include "shared/storage/type_registry.h"

#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

namespace velmo {

namespace {

// Marks the SQLite files that are boxes ("VBOX").
constexpr int kBoxApplicationId = 0x56424F58;

class Statement
{
public:
    Statement(sqlite3 *db, const char *sql)
    {
        m_result = sqlite3_prepare_v2(db, sql, -1, &m_statement, nullptr);
    }
    ~Statement() { sqlite3_finalize(m_statement); }
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    bool ok() const { return m_result == SQLITE_OK; }
    sqlite3_stmt *get() const { return m_statement; }

private:
    sqlite3_stmt *m_statement = nullptr;
    int m_result = SQLITE_OK;
};

int queryInt(sqlite3 *db, const char *sql, bool *ok)
{
    Statement statement(db, sql);
    *ok = statement.ok() && sqlite3_step(statement.get()) == SQLITE_ROW;
    return *ok ? sqlite3_column_int(statement.get(), 0) : 0;
}

} // namespace

void BoxDatabase::create(const QString &path, const QString &boxName)
{
    // The caller holds the box's lock, so a file of this name is the remains of an earlier
    // creation that did not finish.
    const QString temporary = path + QStringLiteral(".creating");
    const QString temporaryJournal = temporary + QStringLiteral("-journal");
    for (const QString &leftover : {temporary, temporaryJournal}) {
        if (QFileInfo::exists(leftover) && !QFile::remove(leftover))
            throw BoxError(QStringLiteral("Box \"%1\" (%2): cannot remove the unfinished file %3")
                               .arg(boxName, path, leftover));
    }
    try {
        BoxDatabase database(temporary, boxName,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX);
        database.exec("BEGIN IMMEDIATE", "cannot create the box");
        const QByteArray markAsBox =
            "PRAGMA application_id=" + QByteArray::number(kBoxApplicationId);
        database.exec(markAsBox.constData(), "cannot create the box");
        database.exec(
            "CREATE TABLE entries (key TEXT PRIMARY KEY NOT NULL, type_id INTEGER NOT NULL, value BLOB NOT NULL)",
            "cannot create the box");
        database.exec("COMMIT", "cannot create the box");
    } catch (...) {
        QFile::remove(temporary);
        QFile::remove(temporaryJournal);
        throw;
    }
    if (!QFile::rename(temporary, path)) {
        QFile::remove(temporary);
        throw BoxError(
            QStringLiteral(
                "Box \"%1\" (%2): cannot create the box: the new file cannot be moved into place")
                .arg(boxName, path));
    }
    // The new name is part of the box: make it last like the records do.
    storage::syncFolder(QFileInfo(path).absolutePath());
}

BoxDatabase::BoxDatabase(const QString &path, const QString &boxName)
    : BoxDatabase(path, boxName, SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX)
{
    // Constructed by now: a throw from here on closes the database in the destructor.
    bool ok = false;
    const int applicationId = queryInt(m_db, "PRAGMA application_id", &ok);
    if (!ok)
        fail(QStringLiteral("cannot read the file"));
    if (applicationId != kBoxApplicationId) {
        if (QFileInfo(path).size() == 0)
            failWithoutReason(QStringLiteral("the file is empty, it holds no box"));
        failWithoutReason(QStringLiteral("the file is not a box"));
    }
}

BoxDatabase::BoxDatabase(const QString &path, const QString &boxName, int openFlags)
    : m_path(path)
    , m_boxName(boxName)
{
    try {
        if (sqlite3_open_v2(path.toUtf8().constData(), &m_db, openFlags, nullptr) != SQLITE_OK)
            fail(QStringLiteral("cannot open the file"));
        sqlite3_busy_timeout(m_db, 2000);
        // The journal exists only while a transaction runs; every commit is synced.
        exec("PRAGMA journal_mode=DELETE", "cannot read the file");
        exec("PRAGMA synchronous=FULL", "cannot read the file");
    } catch (...) {
        sqlite3_close_v2(m_db);
        throw;
    }
}

BoxDatabase::~BoxDatabase()
{
    sqlite3_close_v2(m_db);
}

void BoxDatabase::fail(const QString &what) const
{
    const QString reason =
        m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QStringLiteral("out of memory");
    throw BoxError(QStringLiteral("Box \"%1\" (%2): %3: %4").arg(m_boxName, m_path, what, reason));
}

void BoxDatabase::failWithoutReason(const QString &what) const
{
    throw BoxError(QStringLiteral("Box \"%1\" (%2): %3").arg(m_boxName, m_path, what));
}

void BoxDatabase::exec(const char *sql, const char *what)
{
    if (sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        fail(QString::fromLatin1(what));
}

std::vector<BoxDatabase::Row> BoxDatabase::readAll()
{
    Statement statement(m_db, "SELECT key, type_id, value FROM entries ORDER BY key");
    if (!statement.ok())
        fail(QStringLiteral("cannot read the records"));
    std::vector<Row> rows;
    for (;;) {
        const int step = sqlite3_step(statement.get());
        if (step == SQLITE_DONE)
            break;
        if (step != SQLITE_ROW)
            fail(QStringLiteral("cannot read the records"));
        Row row;
        const auto *key = reinterpret_cast<const char *>(sqlite3_column_text(statement.get(), 0));
        row.key = QString::fromUtf8(key, sqlite3_column_bytes(statement.get(), 0));
        row.typeId = sqlite3_column_int(statement.get(), 1);
        const void *blob = sqlite3_column_blob(statement.get(), 2);
        const int length = sqlite3_column_bytes(statement.get(), 2);
        if (blob && length > 0)
            row.bytes = QByteArray(static_cast<const char *>(blob), length);
        rows.push_back(std::move(row));
    }
    return rows;
}

void BoxDatabase::apply(const std::vector<Change> &changes)
{
    if (changes.empty())
        return;
    exec("BEGIN IMMEDIATE", "cannot write");
    try {
        Statement put(m_db,
                      "INSERT OR REPLACE INTO entries (key, type_id, value) VALUES (?1, ?2, ?3)");
        Statement remove(m_db, "DELETE FROM entries WHERE key = ?1");
        Statement clear(m_db, "DELETE FROM entries");
        if (!put.ok() || !remove.ok() || !clear.ok())
            fail(QStringLiteral("cannot write"));
        for (const Change &change : changes) {
            sqlite3_stmt *statement = nullptr;
            const QByteArray key = change.key.toUtf8();
            switch (change.kind) {
            case Change::Kind::Put:
                statement = put.get();
                sqlite3_bind_text(statement, 1, key.constData(), int(key.size()), SQLITE_TRANSIENT);
                sqlite3_bind_int(statement, 2, change.typeId);
                sqlite3_bind_blob(statement, 3, change.bytes.constData(), int(change.bytes.size()),
                                  SQLITE_STATIC);
                break;
            case Change::Kind::Remove:
                statement = remove.get();
                sqlite3_bind_text(statement, 1, key.constData(), int(key.size()), SQLITE_TRANSIENT);
                break;
            case Change::Kind::Clear:
                statement = clear.get();
                break;
            }
            if (sqlite3_step(statement) != SQLITE_DONE)
                fail(QStringLiteral("cannot write"));
            sqlite3_reset(statement);
            sqlite3_clear_bindings(statement);
        }
        exec("COMMIT", "cannot write");
    } catch (...) {
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

} // namespace velmo
