#include "shared/repository/announcement_repository.h"

#include "shared/repository/repository_parse.h"

namespace velmo {

QCoro::Task<QList<Announcement>> AnnouncementRepository::getActive() const
{
    GetOptions options;
    options.queryParameters["platform"] = "windows";
    const auto result = co_await client().get<QList<Announcement>>(
        path(u"/active"), parse::tolerantList<Announcement>(), std::move(options));
    if (result.isFailure())
        co_return QList<Announcement>();
    co_return result.data();
}

QCoro::Task<bool> AnnouncementRepository::dismiss(qint64 announcementId) const
{
    PostOptions options;
    options.data = repository_parse::jsonBody(json::Object());
    const auto result = co_await client().post<bool>(path(u"/") + QString::number(announcementId) +
                                                         QStringLiteral("/dismiss"),
                                                     parse::constantTrue(), std::move(options));
    co_return result.isSuccess();
}

} // namespace velmo
