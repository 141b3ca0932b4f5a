#pragma once

// One box file: an SQLite database with a single table of (key, type id, bytes). It runs in the
// rollback-journal mode, so the box is one file at rest; each batch of changes is one transaction.
// Not thread-safe: the owner serialises its use.

#include <QByteArray>
#include <QString>

#include <vector>

struct sqlite3;

namespace velmo {

class BoxDatabase
{
public:
    struct Row
    {
        QString key;
        int typeId = 0;
        QByteArray bytes;
    };

    struct Change
    {
        enum class Kind { Put, Remove, Clear };
        Kind kind = Kind::Put;
        QString key;
        int typeId = 0;
        QByteArray bytes;
    };

    // Creates the file of a new, empty box: built under a temporary name beside it and renamed
    // into place once whole, so a box file never exists half made. `path` must not exist.
    // Throws BoxError naming the box and the reason.
    static void create(const QString &path, const QString &boxName);

    // Opens an existing box file. A file that holds no box (empty, not a database, or another
    // database) is refused and left as it is. Throws BoxError naming the box and the reason.
    BoxDatabase(const QString &path, const QString &boxName);
    ~BoxDatabase();
    BoxDatabase(const BoxDatabase &) = delete;
    BoxDatabase &operator=(const BoxDatabase &) = delete;

    std::vector<Row> readAll();
    // Applies the changes in order as one transaction. Throws BoxError; nothing is applied then.
    void apply(const std::vector<Change> &changes);

private:
    BoxDatabase(const QString &path, const QString &boxName, int openFlags);
    [[noreturn]] void fail(const QString &what) const;
    [[noreturn]] void failWithoutReason(const QString &what) const;
    void exec(const char *sql, const char *what);

    sqlite3 *m_db = nullptr;
    QString m_path;
    QString m_boxName;
};

} // namespace velmo
