#pragma once

// Record adapters of the box store. Each adapter turns values of one C++ type into bytes and back
// and carries a fixed numeric type id that is stored with every record, so the ids are part of
// the stored data and never change:
//   40-46  the offline download records (registered by their owners)
//   200    colours (QColor), the store's own adapter
//   201    times of day (QTime, hour and minute), the store's own adapter
// A record is always read back through the adapter of its stored id, whatever the order in which
// the adapters were registered.

#include <QByteArray>
#include <QByteArrayView>
#include <QColor>
#include <QMetaType>
#include <QString>
#include <QTime>
#include <QVariant>

#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>

namespace velmo {

// A failure of the box store: a box that cannot be opened, read or written, a value without an
// adapter, a taken type id.
class BoxError : public std::runtime_error
{
public:
    explicit BoxError(const QString &message)
        : std::runtime_error(message.toStdString())
    {}
};

class TypeAdapter
{
public:
    virtual ~TypeAdapter() = default;
    virtual int typeId() const = 0;
    // The C++ type of the values this adapter writes.
    virtual QMetaType valueType() const = 0;
    virtual QByteArray write(const QVariant &value) const = 0;
    // Throws BoxError when the bytes are not a value of this type.
    virtual QVariant read(QByteArrayView bytes) const = 0;
};

// An adapter for values of type T with a fixed id.
template<typename T, int Id>
class TypedAdapter : public TypeAdapter
{
public:
    int typeId() const final { return Id; }
    QMetaType valueType() const final { return QMetaType::fromType<T>(); }
    QByteArray write(const QVariant &value) const final { return encode(value.value<T>()); }
    QVariant read(QByteArrayView bytes) const final { return QVariant::fromValue(decode(bytes)); }

protected:
    virtual QByteArray encode(const T &value) const = 0;
    virtual T decode(QByteArrayView bytes) const = 0;
};

class TypeRegistry
{
public:
    // Adapter ids lie in 0..223.
    static constexpr int kMaxTypeId = 223;
    static constexpr int kColorTypeId = 200;
    static constexpr int kTimeOfDayTypeId = 201;

    // Throws BoxError when the id is out of range or taken, or the value type has an adapter.
    void registerAdapter(std::shared_ptr<const TypeAdapter> adapter);
    bool isRegistered(int typeId) const;
    const TypeAdapter *adapterFor(int typeId) const;
    const TypeAdapter *adapterFor(QMetaType valueType) const;

    // The registry of the process; it only grows.
    static const std::shared_ptr<TypeRegistry> &process();

private:
    mutable std::mutex m_mutex;
    std::map<int, std::shared_ptr<const TypeAdapter>> m_byId;
    std::map<int, const TypeAdapter *> m_byType;
};

// Colours as their 32-bit ARGB value.
class ColorAdapter final : public TypedAdapter<QColor, TypeRegistry::kColorTypeId>
{
protected:
    QByteArray encode(const QColor &value) const override;
    QColor decode(QByteArrayView bytes) const override;
};

// Times of day as hour and minute; seconds are not kept.
class TimeOfDayAdapter final : public TypedAdapter<QTime, TypeRegistry::kTimeOfDayTypeId>
{
protected:
    QByteArray encode(const QTime &value) const override;
    QTime decode(QByteArrayView bytes) const override;
};

} // namespace velmo
