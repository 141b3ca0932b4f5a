#include "shared/models/link_import/douyin_mix_import.h"

#include "core/utils/record_hash.h"
#include "core/utils/record_text.h"

#include <stdexcept>

namespace velmo {

QString DouyinSignedDetail::toString() const
{
    return RecordText("DouyinSignedDetail")
        .field("signedUrl", signedUrl)
        .field("signer", signer)
        .field("userAgent", userAgent)
        .field("msToken", msToken)
        .field("referer", referer)
        .take();
}

VELMO_RECORD_HASH(DouyinSignedDetail)

QCoro::Task<json::Object> UnavailableDouyinMixImportSource::fetchMixImportData(QString,
                                                                               DouyinMixSigner)
{
    throw std::runtime_error("Douyin collection import is not available on this device");
    co_return json::Object();
}

} // namespace velmo
