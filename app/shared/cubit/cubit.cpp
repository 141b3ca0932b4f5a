#include "shared/cubit/cubit.h"

namespace velmo {

void CubitBase::close()
{
    if (m_closed)
        return;
    m_closed = true;
    Q_EMIT closed();
}

} // namespace velmo
