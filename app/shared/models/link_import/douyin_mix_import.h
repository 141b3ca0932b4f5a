#pragma once

// The device side of a Douyin collection import: the server's signature of one collection page
// request, the signing step the content-source repository offers, and the source that gathers a
// collection on the device (the Douyin extraction implements it).

#include "core/json/json.h"

#include <QString>

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace velmo {

// The server's signature of one collection page request. The extraction requests `signedUrl`
// with `userAgent` and `referer` as headers (each when not empty) and keeps a non-empty `msToken`
// for its next page.
struct DouyinSignedDetail
{
    QString signedUrl;
    QString signer;
    QString userAgent;
    std::optional<QString> msToken;
    std::optional<QString> referer;

    bool operator==(const DouyinSignedDetail &) const = default;
    QString toString() const;
};

size_t qHash(const DouyinSignedDetail &record, size_t seed = 0) noexcept;

// What one collection page request asks the server to sign.
struct DouyinMixSignRequest
{
    // The collection id.
    QString mixId;
    qint64 cursor = 0;
    // The page size; the extraction asks for 20.
    qint64 count = 20;
    // The browser identity the extraction will send.
    QString userAgent;
    // The site token the extraction holds, if any.
    std::optional<QString> msToken;
};

// Signs one page request; throws when the server cannot sign it.
using DouyinMixSigner = std::function<QCoro::Task<DouyinSignedDetail>(DouyinMixSignRequest)>;

// Gathers a Douyin collection on the device.
class DouyinMixImportSource
{
public:
    virtual ~DouyinMixImportSource() = default;
    // The collection named by the link as its import document: `info` (the collection, whose
    // `id` is the collection id) and `episodes`. Calls `signer` once per list page. Throws when
    // the collection cannot be gathered.
    virtual QCoro::Task<json::Object> fetchMixImportData(QString link, DouyinMixSigner signer) = 0;
};

// The source where the device cannot gather collections: every fetch fails with
// "Douyin collection import is not available on this device".
class UnavailableDouyinMixImportSource final : public DouyinMixImportSource
{
public:
    QCoro::Task<json::Object> fetchMixImportData(QString link, DouyinMixSigner signer) override;
};

} // namespace velmo
