#pragma once

// The cloud-drive browser's row, painted by a delegate for a list view (a folder may hold
// thousands of entries): in a rounded card of the container colour, the picture (the folder
// picture, the file's thumbnail, or an audio or file icon, in amber), the name over the size or
// the word for a folder, and a trailing mark (a chevron for a folder, a check for an imported
// file, a spinner while its transcription runs). A click anywhere on the row calls `onTap` once.
// Thumbnails come through the default image cache of AppImage, their addresses resolved.

#include "core/async/lifetime_guard.h"
#include "core/widgets/parts/app_image.h"
#include "shared/models/cloud_drive/baidu_netdisk_file.h"
#include "shared/models/cloud_drive/baidu_netdisk_fs_id_item.h"

#include <QHash>
#include <QImage>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QSet>
#include <QStyledItemDelegate>
#include <QTimer>

#include <functional>
#include <optional>

namespace velmo {

// What one row shows: the entry and the user's imported record of it.
struct BaiduNetdiskFileRow
{
    BaiduNetdiskFile file;
    std::optional<BaiduNetdiskFsIdItem> importedItem;
};

struct BaiduNetdiskFileItemMetrics
{
    // Space between two cards.
    static constexpr int kCardSpacing = 8;
    static constexpr int kPadding = 12;
    static constexpr int kGap = 12;
    static constexpr qreal kRadius = 12;
    static constexpr int kIconSize = 40;
    static constexpr int kThumbnailSize = 80;
    static constexpr qreal kPictureRadius = 8;
    static constexpr qreal kNameSize = 14;
    static constexpr qreal kDetailSize = 12;
    static constexpr int kLineGap = 2;
    static constexpr int kMarkSize = 18;
    static constexpr int kSpinnerSize = 14;
    static constexpr qreal kSpinnerStroke = 2;
};

class BaiduNetdiskFileItem : public QStyledItemDelegate
{
    Q_OBJECT

public:
    // The model's items give their BaiduNetdiskFileRow in this role.
    static constexpr int kRowRole = Qt::UserRole + 1;

    enum class Picture { folder, thumbnail, audio, file };
    enum class Mark { none, chevron, check, spinner };

    BaiduNetdiskFileItem(AppImageSources images, std::function<void(const QModelIndex &)> onTap,
                         QObject *parent = nullptr);
    ~BaiduNetdiskFileItem() override;

    static Picture pictureOf(const BaiduNetdiskFileRow &row);
    // A folder has the chevron and never a status mark; an imported file its status's mark.
    static Mark markOf(const BaiduNetdiskFileRow &row);

    // The thumbnail is loaded (true) or failed for good (false); nothing while it loads or
    // before it was asked for.
    std::optional<bool> thumbnailState(const QString &address) const;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

Q_SIGNALS:
    // A thumbnail arrived or failed; the rows that show it are repainted.
    void thumbnailSettled(const QString &address);

protected:
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

private:
    void requestThumbnail(const QString &address) const;
    QCoro::Task<void> loadThumbnail(QString address, LifetimeToken alive);
    void repaintView() const;
    void spin();

    AppImageSources m_images;
    std::function<void(const QModelIndex &)> m_onTap;
    QPersistentModelIndex m_pressed;
    // Painting asks for thumbnails and starts the spinner; it changes nothing the view sees.
    mutable QHash<QString, QImage> m_thumbnails;
    mutable QSet<QString> m_failed;
    mutable QSet<QString> m_loading;
    mutable QPointer<QWidget> m_view;
    mutable bool m_spinnerShown = false;
    QTimer m_spinner;
    int m_spinnerStep = 0;
    LifetimeGuard m_lifetime{"The drive file row"};
};

} // namespace velmo

Q_DECLARE_METATYPE(velmo::BaiduNetdiskFileRow)
