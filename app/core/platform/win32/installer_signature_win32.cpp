#include "core/platform/installer_signature.h"

// clang-format off
#include <windows.h>
#include <wincrypt.h>
#include <wintrust.h>
#include <softpub.h>
// clang-format on

#include <cstdio>
#include <vector>

namespace velmo {

namespace {

std::string hexCode(LONG code)
{
    char text[16];
    std::snprintf(text, sizeof(text), "0x%08lX", static_cast<unsigned long>(code));
    return text;
}

// One WinVerifyTrust session over a file, closed when it goes.
class TrustSession
{
public:
    explicit TrustSession(const std::wstring &path)
        : m_path(path)
    {
        m_file.cbStruct = sizeof(m_file);
        m_file.pcwszFilePath = m_path.c_str();
        m_data.cbStruct = sizeof(m_data);
        m_data.dwUIChoice = WTD_UI_NONE;
        // The chain is checked against the local trust store; revocation lists are not fetched,
        // so an offline machine can still update.
        m_data.fdwRevocationChecks = WTD_REVOKE_NONE;
        m_data.dwUnionChoice = WTD_CHOICE_FILE;
        m_data.pFile = &m_file;
        m_data.dwStateAction = WTD_STATEACTION_VERIFY;
        m_data.dwProvFlags = WTD_SAFER_FLAG;
        m_status = WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &m_action, &m_data);
    }
    ~TrustSession()
    {
        m_data.dwStateAction = WTD_STATEACTION_CLOSE;
        WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &m_action, &m_data);
    }
    TrustSession(const TrustSession &) = delete;
    TrustSession &operator=(const TrustSession &) = delete;

    LONG status() const { return m_status; }

    // The certificate of the file's signer, valid while the session lives; null when none.
    PCCERT_CONTEXT signer() const
    {
        if (m_status != ERROR_SUCCESS)
            return nullptr;
        CRYPT_PROVIDER_DATA *provider = WTHelperProvDataFromStateData(m_data.hWVTStateData);
        if (!provider)
            return nullptr;
        CRYPT_PROVIDER_SGNR *signer = WTHelperGetProvSignerFromChain(provider, 0, FALSE, 0);
        if (!signer || signer->csCertChain == 0 || !signer->pasCertChain)
            return nullptr;
        return signer->pasCertChain[0].pCert;
    }

private:
    std::wstring m_path;
    GUID m_action = WINTRUST_ACTION_GENERIC_VERIFY_V2;
    WINTRUST_FILE_INFO m_file{};
    WINTRUST_DATA m_data{};
    LONG m_status = TRUST_E_NOSIGNATURE;
};

std::wstring runningProgramPath()
{
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD length =
            GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0)
            return {};
        if (length < buffer.size())
            return std::wstring(buffer.data(), length);
        buffer.resize(buffer.size() * 2);
    }
}

} // namespace

InstallerSignatureCheck verifyInstallerPublisher(const std::filesystem::path &installer)
{
    const std::wstring programPath = runningProgramPath();
    if (programPath.empty())
        return {InstallerSignatureVerdict::untrusted, "the running program's path is unknown"};
    const TrustSession program(programPath);
    const PCCERT_CONTEXT publisher = program.signer();
    if (!publisher)
        return {InstallerSignatureVerdict::untrusted,
                "the running program carries no trusted signature (" + hexCode(program.status()) +
                    ")"};
    const TrustSession candidate(installer.wstring());
    const PCCERT_CONTEXT signer = candidate.signer();
    if (!signer)
        return {InstallerSignatureVerdict::untrusted,
                "the installer carries no trusted signature (" + hexCode(candidate.status()) + ")"};
    if (!CertCompareCertificateName(X509_ASN_ENCODING | PKCS_7_ASN_ENCODING,
                                    &publisher->pCertInfo->Subject, &signer->pCertInfo->Subject))
        return {InstallerSignatureVerdict::untrusted,
                "the installer is signed by another publisher"};
    return {InstallerSignatureVerdict::trusted, {}};
}

} // namespace velmo
