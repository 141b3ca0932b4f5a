#pragma once

// One server announcement in a centred dialog that a tap outside does not close: its title with
// the announcement icon, the image and body, and two buttons of equal width: "Don't show again",
// and the call to action (when the announcement has a label and an action) or "Later".

#include "core/widgets/parts/app_image.h"
#include "shared/models/announcement/announcement.h"
#include "shared/services/analytics/posthog_service.h"

#include <QMap>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QLabel;

namespace velmo {

class Button;

enum class AnnouncementDialogResult { dismiss, later, acted };

// Where a "route" call to action leads: a location (a value beginning with "/", its own query
// kept) or a route name, each with `source` = "announcement_" + the announcement's key.
struct AnnouncementRouteTarget
{
    std::optional<QString> location;
    QString name;
    QMap<QString, QString> query;

    bool operator==(const AnnouncementRouteTarget &) const = default;
};

size_t qHash(const AnnouncementRouteTarget &record, size_t seed = 0) noexcept;

AnnouncementRouteTarget announcementRouteTarget(const QString &value, const QString &key);

// What the call to action reaches outside the dialog.
struct AnnouncementDialogServices
{
    ProductEventCapture capture;
    // Whether the system can open the address, and opening it in the external browser.
    std::function<QCoro::Task<bool>(QUrl address)> canOpen;
    std::function<QCoro::Task<void>(QUrl address)> openExternal;
    // Navigation, started once the dialog has closed.
    std::function<void(const AnnouncementRouteTarget &target)> navigate;
    // The image's sources; without a default source no image is shown.
    AppImageSources images;
};

struct AnnouncementDialogMetrics
{
    static constexpr qreal kTitleSize = 20;
    static constexpr int kTitleIconSize = 22;
    static constexpr int kTitleIconGap = 8;
    static constexpr qreal kMaxHeightFactor = 0.6;
    static constexpr qreal kImageRadius = 12;
    static constexpr int kImageHeight = 180;
    static constexpr int kImageGap = 12;
    static constexpr qreal kBodySize = 14;
    static constexpr qreal kBodyLineHeight = 1.6;
    static constexpr int kButtonGap = 12;
    static constexpr int kButtonsTop = 16;
};

class AnnouncementDialog;

// Tells a running call to action whether its dialog is still there.
struct AnnouncementDialogAlive
{
    QPointer<AnnouncementDialog> dialog;
};

class AnnouncementDialog : public QWidget
{
    Q_OBJECT

public:
    // `context`: a widget of the window the dialog opens over (its texts and height).
    AnnouncementDialog(Announcement announcement, AnnouncementDialogServices services,
                       const QWidget *context);
    ~AnnouncementDialog() override;

    // Opens the dialog over the window of `context`; completes with how it ended, or none when
    // it was closed otherwise.
    static QCoro::Task<std::optional<AnnouncementDialogResult>>
    show(Announcement announcement, const QWidget *context, AnnouncementDialogServices services);

    const Announcement &announcement() const { return m_announcement; }
    Button *dismissButton() const { return m_dismiss; }
    Button *primaryButton() const { return m_primary; }
    // Whether the primary button runs the call to action.
    bool offersAction() const;

private:
    void runAction();
    bool end(AnnouncementDialogResult result);

    Announcement m_announcement;
    AnnouncementDialogServices m_services;
    Button *m_dismiss;
    Button *m_primary;
    std::shared_ptr<AnnouncementDialogAlive> m_alive;
};

} // namespace velmo
