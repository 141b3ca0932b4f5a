#include "shared/storage/type_registry.h"

#include <QColor>
#include <QTime>
#include <QtEndian>

namespace velmo {

void TypeRegistry::registerAdapter(std::shared_ptr<const TypeAdapter> adapter)
{
    if (!adapter)
        throw BoxError(QStringLiteral("Cannot register an empty adapter."));
    const int id = adapter->typeId();
    if (id < 0 || id > kMaxTypeId)
        throw BoxError(
            QStringLiteral(
                "TypeId %1 not allowed. Type ids must be in the range 0 <= typeId <= %2.")
                .arg(id)
                .arg(kMaxTypeId));
    std::lock_guard lock(m_mutex);
    if (m_byId.count(id))
        throw BoxError(QStringLiteral("There is already a TypeAdapter for typeId %1.").arg(id));
    const int valueType = adapter->valueType().id();
    if (m_byType.count(valueType))
        throw BoxError(QStringLiteral("There is already a TypeAdapter for values of type %1.")
                           .arg(QString::fromLatin1(adapter->valueType().name())));
    m_byType[valueType] = adapter.get();
    m_byId[id] = std::move(adapter);
}

bool TypeRegistry::isRegistered(int typeId) const
{
    std::lock_guard lock(m_mutex);
    return m_byId.count(typeId) != 0;
}

const TypeAdapter *TypeRegistry::adapterFor(int typeId) const
{
    std::lock_guard lock(m_mutex);
    const auto it = m_byId.find(typeId);
    return it == m_byId.end() ? nullptr : it->second.get();
}

const TypeAdapter *TypeRegistry::adapterFor(QMetaType valueType) const
{
    std::lock_guard lock(m_mutex);
    const auto it = m_byType.find(valueType.id());
    return it == m_byType.end() ? nullptr : it->second;
}

const std::shared_ptr<TypeRegistry> &TypeRegistry::process()
{
    static const std::shared_ptr<TypeRegistry> registry = std::make_shared<TypeRegistry>();
    return registry;
}

QByteArray ColorAdapter::encode(const QColor &value) const
{
    QByteArray bytes(4, Qt::Uninitialized);
    qToLittleEndian<quint32>(value.rgba(), bytes.data());
    return bytes;
}

QColor ColorAdapter::decode(QByteArrayView bytes) const
{
    if (bytes.size() != 4)
        throw BoxError(
            QStringLiteral("A colour record has %1 bytes instead of 4.").arg(bytes.size()));
    return QColor::fromRgba(qFromLittleEndian<quint32>(bytes.data()));
}

QByteArray TimeOfDayAdapter::encode(const QTime &value) const
{
    if (!value.isValid())
        throw BoxError(QStringLiteral("An invalid time of day cannot be stored."));
    QByteArray bytes(2, Qt::Uninitialized);
    bytes[0] = char(value.hour());
    bytes[1] = char(value.minute());
    return bytes;
}

QTime TimeOfDayAdapter::decode(QByteArrayView bytes) const
{
    if (bytes.size() != 2)
        throw BoxError(
            QStringLiteral("A time-of-day record has %1 bytes instead of 2.").arg(bytes.size()));
    const QTime time{static_cast<quint8>(bytes[0]), static_cast<quint8>(bytes[1])};
    if (!time.isValid())
        throw BoxError(QStringLiteral("A time-of-day record holds no valid time."));
    return time;
}

} // namespace velmo
