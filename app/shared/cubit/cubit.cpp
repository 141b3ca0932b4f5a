#include "shared/cubit/cubit.h"

#include <boost/core/demangle.hpp>

#include <atomic>
#include <typeinfo>

namespace velmo {

namespace {

std::atomic<CubitObserver *> installedObserver{nullptr};

} // namespace

CubitObserverBinding::CubitObserverBinding(CubitObserver &observer)
    : m_previous(installedObserver.exchange(&observer))
{}

CubitObserverBinding::~CubitObserverBinding()
{
    installedObserver.store(m_previous);
}

CubitObserver *CubitObserverBinding::current()
{
    return installedObserver.load();
}

void CubitBase::close()
{
    if (m_closed)
        return;
    m_closed = true;
    Q_EMIT closed();
}

QString CubitBase::typeName() const
{
    const QMetaObject *meta = metaObject();
    if (meta != &CubitBase::staticMetaObject)
        return QString::fromLatin1(meta->className());
    QString name = QString::fromStdString(boost::core::demangle(typeid(*this).name()));
    // Some compilers name the kind of type first ("class velmo::X").
    for (const QLatin1StringView kind :
         {QLatin1StringView("class "), QLatin1StringView("struct ")}) {
        if (name.startsWith(kind))
            return name.mid(kind.size());
    }
    return name;
}

void CubitBase::addError(QString error, QStringList stackTrace)
{
    if (CubitObserver *observer = CubitObserverBinding::current())
        observer->onError(*this, error, stackTrace);
}

} // namespace velmo
