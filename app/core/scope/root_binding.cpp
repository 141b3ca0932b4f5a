#include "core/scope/root_binding.h"

#include "core/scope/provider_scope.h"
#include "core/scope/scope_log.h"

#include <QString>

#include <string>

namespace velmo::root_binding_detail {

void failNotReady(const char *entry)
{
    const std::string message =
        std::string(entry) +
        " was used while the application root does not exist (before start-up built it or after it was torn down)";
    qCCritical(lcAppRoot).noquote() << QString::fromStdString(message);
    throw RootNotReadyError(message);
}

void failAlreadyBound(const std::type_info &type)
{
    const std::string message = "a second " + ProviderScope::readableName(type) +
                                " was bound to its static entry while the first one lives";
    qCCritical(lcAppRoot).noquote() << QString::fromStdString(message);
    throw RootNotReadyError(message);
}

} // namespace velmo::root_binding_detail
