#pragma once

// Whether a downloaded installer may be started: it must carry a valid Authenticode signature
// whose signer is the publisher that signed the running program. Windows asks the system's trust
// verification; other platforms answer "unsupported", which never counts as trusted. Toolkit-free,
// so the Windows side compiles in the cross-compile check.

#include <filesystem>
#include <string>

namespace velmo {

enum class InstallerSignatureVerdict {
    // Signed, trusted, and by the running program's publisher.
    trusted,
    // Unsigned, not trusted, or by another publisher (or the running program is unsigned).
    untrusted,
    // The platform has no way to tell.
    unsupported,
};

struct InstallerSignatureCheck
{
    InstallerSignatureVerdict verdict = InstallerSignatureVerdict::unsupported;
    // Why it is not trusted, for the log.
    std::string detail;
};

InstallerSignatureCheck verifyInstallerPublisher(const std::filesystem::path &installer);

} // namespace velmo
