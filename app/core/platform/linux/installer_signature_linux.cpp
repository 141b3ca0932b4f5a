#include "core/platform/installer_signature.h"

namespace velmo {

InstallerSignatureCheck verifyInstallerPublisher(const std::filesystem::path &)
{
    return {InstallerSignatureVerdict::unsupported,
            "code signature verification is unsupported on this platform"};
}

} // namespace velmo
