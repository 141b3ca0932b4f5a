#pragma once

// The application's state-holder observer, installed by start-up: a holder's reported error goes
// to the developer log under "bootstrap" as
//     onError(<holder type>, <error>, <stack lines joined with line breaks>)
// Nothing else a holder does is logged.

#include "shared/cubit/cubit.h"

namespace velmo {

class AppBlocObserver final : public CubitObserver
{
public:
    void onError(const CubitBase &cubit, const QString &error,
                 const QStringList &stackTrace) override;
};

} // namespace velmo
