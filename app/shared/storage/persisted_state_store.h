#pragma once

// The persisted-state store: the one box ("persisted_state") in which state holders keep their
// state as JSON text between runs, one entry per holder (see shared/cubit/hydrated_cubit.h).

#include "shared/storage/box.h"

#include <QByteArray>
#include <QFuture>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace velmo {

class PersistedStateStore
{
public:
    // Opens the box in `folder`; an empty folder keeps it in memory. Throws BoxError.
    static std::unique_ptr<PersistedStateStore> open(const QString &folder);

    // The stored JSON text, or nothing.
    std::optional<QByteArray> read(const QString &key) const { return m_box->get<QByteArray>(key); }
    QFuture<void> write(const QString &key, const QByteArray &jsonText)
    {
        return m_box->put(key, jsonText);
    }
    QFuture<void> remove(const QString &key) { return m_box->remove(key); }
    QFuture<void> clear() { return m_box->clear(); }

    QStringList keys() const { return m_box->keys(); }
    qsizetype entryCount() const { return m_box->size(); }
    // The stored length in bytes; -1 for an absent key.
    qsizetype storedLength(const QString &key) const { return m_box->storedLength(key); }

    bool flush() { return m_box->flush(); }
    Box &box() { return *m_box; }

private:
    explicit PersistedStateStore(std::unique_ptr<Box> box)
        : m_box(std::move(box))
    {}

    std::unique_ptr<Box> m_box;
};

} // namespace velmo
