#include "features/notices/announcement_service.h"

#include "features/notices/notices_log.h"

#include <algorithm>
#include <exception>

namespace velmo {

namespace {

json::Object viewedEventProperties(const Announcement &announcement)
{
    json::Object properties;
    properties["announcement_id"] = announcement.id;
    properties["announcement_key"] = json::fromQString(announcement.key);
    properties["has_cta"] = announcement.cta.has_value();
    return properties;
}

} // namespace

AnnouncementService::AnnouncementService(const AnnouncementRepository &repository,
                                         AnnouncementSessionStorage &session,
                                         AnnouncementDialogServices dialogServices)
    : m_repository(repository)
    , m_session(session)
    , m_dialogServices(std::move(dialogServices))
{}

QCoro::Task<void> AnnouncementService::checkAndShow(QPointer<QWidget> context)
{
    std::exception_ptr error;
    try {
        co_await showNext(context);
    } catch (...) {
        error = std::current_exception();
    }
    if (error)
        notices_log::announcement(QStringLiteral("Failed to show announcement: ") +
                                  notices_log::describe(error));
}

QCoro::Task<void> AnnouncementService::showNext(QPointer<QWidget> context)
{
    const LifetimeToken alive = m_lifetime.token();
    const QList<Announcement> active = co_await m_repository.getActive();
    alive.throwIfGone();
    const auto next = std::find_if(active.begin(), active.end(), [this](const Announcement &a) {
        return !m_session.hasShownThisSession(a.id);
    });
    if (next == active.end() || !context)
        co_return;
    const Announcement announcement = *next;
    m_session.markShownThisSession(announcement.id);
    // Copied: the service may go while the dialog is open.
    const AnnouncementDialogServices services = m_dialogServices;
    const AnnouncementRepository &repository = m_repository;
    co_await services.capture(QStringLiteral("announcement_viewed"),
                              viewedEventProperties(announcement));
    if (!context)
        co_return;
    const std::optional<AnnouncementDialogResult> result =
        co_await AnnouncementDialog::show(announcement, context, services);
    if (result == AnnouncementDialogResult::dismiss) {
        co_await services.capture(QStringLiteral("announcement_dismissed"),
                                  viewedEventProperties(announcement));
        alive.throwIfGone();
        co_await repository.dismiss(announcement.id);
    } else if (result == AnnouncementDialogResult::later) {
        co_await services.capture(QStringLiteral("announcement_later"),
                                  viewedEventProperties(announcement));
    }
}

} // namespace velmo
