#include "core/widgets/parts/baidu_netdisk_file_item.h"

#include "core/config/constant.h"
#include "core/widgets/icons/icons.h"
#include "core/widgets/theme/theme.h"
#include "l10n/app_localizations.h"

#include <QAbstractItemView>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace velmo {

namespace {

using Metrics = BaiduNetdiskFileItemMetrics;

constexpr int kThumbnailCacheLimit = 512;
constexpr int kSpinnerSteps = 24;

QFont nameFont(const QFont &base)
{
    QFont font = base;
    font.setPixelSize(int(Metrics::kNameSize));
    font.setWeight(QFont::Medium);
    return font;
}

QFont detailFont(const QFont &base)
{
    QFont font = base;
    font.setPixelSize(int(Metrics::kDetailSize));
    return font;
}

int pictureSize(BaiduNetdiskFileItem::Picture picture)
{
    return picture == BaiduNetdiskFileItem::Picture::thumbnail ? Metrics::kThumbnailSize
                                                               : Metrics::kIconSize;
}

BaiduNetdiskFileRow rowAt(const QModelIndex &index)
{
    return index.data(BaiduNetdiskFileItem::kRowRole).value<BaiduNetdiskFileRow>();
}

// The image scaled to cover the square and cut to it.
void paintCover(QPainter &painter, const QRect &box, const QImage &image)
{
    const QSize scaled = image.size().scaled(box.size(), Qt::KeepAspectRatioByExpanding);
    QRect target(QPoint(0, 0), scaled);
    target.moveCenter(box.center());
    painter.save();
    painter.setClipRect(box, Qt::IntersectClip);
    // The low filter quality: the nearest pixels.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(target, image);
    painter.restore();
}

void paintSpinner(QPainter &painter, const QRect &box, const QColor &color, int step)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(color, Metrics::kSpinnerStroke);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    const qreal inset = Metrics::kSpinnerStroke / 2;
    const QRectF arc = QRectF(box).adjusted(inset, inset, -inset, -inset);
    const int start = 90 * 16 - step * (360 * 16 / kSpinnerSteps);
    painter.drawArc(arc, start, -270 * 16);
    painter.restore();
}

} // namespace

BaiduNetdiskFileItem::BaiduNetdiskFileItem(AppImageSources images,
                                           std::function<void(const QModelIndex &)> onTap,
                                           QObject *parent)
    : QStyledItemDelegate(parent)
    , m_images(std::move(images))
    , m_onTap(std::move(onTap))
{
    m_spinner.setInterval(50);
    connect(&m_spinner, &QTimer::timeout, this, &BaiduNetdiskFileItem::spin);
    connect(this, &BaiduNetdiskFileItem::thumbnailSettled, this, [this] { repaintView(); });
}

BaiduNetdiskFileItem::~BaiduNetdiskFileItem() = default;

BaiduNetdiskFileItem::Picture BaiduNetdiskFileItem::pictureOf(const BaiduNetdiskFileRow &row)
{
    if (BaiduNetdiskFileX::isFolder(row.file))
        return Picture::folder;
    if (row.file.thumbnailUrl && !row.file.thumbnailUrl->isEmpty())
        return Picture::thumbnail;
    return BaiduNetdiskFileX::isAudioFile(row.file) ? Picture::audio : Picture::file;
}

BaiduNetdiskFileItem::Mark BaiduNetdiskFileItem::markOf(const BaiduNetdiskFileRow &row)
{
    if (BaiduNetdiskFileX::isFolder(row.file))
        return Mark::chevron;
    if (!row.importedItem)
        return Mark::none;
    switch (row.importedItem->status) {
    case TranscriptStatus::succeeded:
        return Mark::check;
    case TranscriptStatus::running:
        return Mark::spinner;
    case TranscriptStatus::idle:
    case TranscriptStatus::failed:
        break;
    }
    return Mark::none;
}

std::optional<bool> BaiduNetdiskFileItem::thumbnailState(const QString &address) const
{
    if (m_thumbnails.contains(address))
        return true;
    if (m_failed.contains(address))
        return false;
    return std::nullopt;
}

QSize BaiduNetdiskFileItem::sizeHint(const QStyleOptionViewItem &option,
                                     const QModelIndex &index) const
{
    const BaiduNetdiskFileRow row = rowAt(index);
    const int text = QFontMetrics(nameFont(option.font)).height() + Metrics::kLineGap +
                     QFontMetrics(detailFont(option.font)).height();
    const int content = std::max({pictureSize(pictureOf(row)), text, Metrics::kMarkSize});
    return QSize(option.rect.width(), content + 2 * Metrics::kPadding + Metrics::kCardSpacing);
}

void BaiduNetdiskFileItem::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                 const QModelIndex &index) const
{
    if (option.widget)
        m_view = const_cast<QWidget *>(option.widget);
    const Theme &theme = Theme::of(option.widget);
    const BaiduNetdiskFileRow row = rowAt(index);
    const QColor accent = theme.amberAccent();

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const int half = Metrics::kCardSpacing / 2;
    const QRect card = option.rect.adjusted(0, half, 0, -half);
    QPainterPath cardPath;
    cardPath.addRoundedRect(QRectF(card), Metrics::kRadius, Metrics::kRadius);
    painter->fillPath(cardPath, theme.cardColor());

    const QRect content =
        card.adjusted(Metrics::kPadding, Metrics::kPadding, -Metrics::kPadding, -Metrics::kPadding);

    // The picture.
    const Picture picture = pictureOf(row);
    const int side = pictureSize(picture);
    const QRect pictureBox(content.left(), content.center().y() - side / 2 + 1, side, side);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(pictureBox), Metrics::kPictureRadius, Metrics::kPictureRadius);
    painter->save();
    painter->setClipPath(clip);
    switch (picture) {
    case Picture::folder:
        paintIcon(*painter, pictureBox, Icons::libraryFolder, accent);
        break;
    case Picture::audio:
        paintIcon(*painter, pictureBox, Icons::music, accent);
        break;
    case Picture::file:
        paintIcon(*painter, pictureBox, Icons::file, accent);
        break;
    case Picture::thumbnail: {
        const QString address = *row.file.thumbnailUrl;
        if (const auto found = m_thumbnails.constFind(address); found != m_thumbnails.cend()) {
            paintCover(*painter, pictureBox, *found);
        } else if (m_failed.contains(address)) {
            QRect icon(0, 0, Metrics::kIconSize, Metrics::kIconSize);
            icon.moveCenter(pictureBox.center());
            paintIcon(*painter, icon, Icons::photoOff, accent);
        } else {
            painter->fillRect(pictureBox, theme.colors.surfaceContainerHighest);
            requestThumbnail(address);
        }
        break;
    }
    }
    painter->restore();

    // The trailing mark.
    const Mark mark = markOf(row);
    const int markSide = mark == Mark::spinner ? Metrics::kSpinnerSize : Metrics::kMarkSize;
    QRect markBox(0, 0, markSide, markSide);
    markBox.moveCenter(QPoint(content.right() - Metrics::kMarkSize / 2, content.center().y()));
    switch (mark) {
    case Mark::none:
        break;
    case Mark::chevron:
        paintIcon(*painter, markBox, Icons::chevronRight, theme.colors.outline);
        break;
    case Mark::check:
        paintIcon(*painter, markBox, Icons::circleCheckFilled, theme.colors.primary);
        break;
    case Mark::spinner:
        paintSpinner(*painter, markBox, accent, m_spinnerStep);
        m_spinnerShown = true;
        if (!m_spinner.isActive())
            const_cast<QTimer &>(m_spinner).start();
        break;
    }

    // The texts, between the picture and the mark.
    const int textLeft = pictureBox.right() + 1 + Metrics::kGap;
    const int textRight =
        mark == Mark::none ? content.right() : content.right() - Metrics::kMarkSize - Metrics::kGap;
    const int textWidth = std::max(0, textRight - textLeft + 1);
    const QFont name = nameFont(option.font);
    const QFont detail = detailFont(option.font);
    const QFontMetrics nameMetrics(name);
    const QFontMetrics detailMetrics(detail);
    const int textHeight = nameMetrics.height() + Metrics::kLineGap + detailMetrics.height();
    const int top = content.center().y() - textHeight / 2 + 1;
    painter->setFont(name);
    painter->setPen(theme.textColor());
    painter->drawText(QRect(textLeft, top, textWidth, nameMetrics.height()),
                      Qt::AlignLeft | Qt::AlignVCenter,
                      nameMetrics.elidedText(row.file.serverFilename, Qt::ElideRight, textWidth));
    const QString detailText = BaiduNetdiskFileX::isFolder(row.file)
                                   ? AppLocalizations::of(option.widget).folder()
                                   : BaiduNetdiskFileX::formattedSize(row.file);
    painter->setFont(detail);
    painter->setPen(theme.secondaryTextColor());
    painter->drawText(QRect(textLeft, top + nameMetrics.height() + Metrics::kLineGap, textWidth,
                            detailMetrics.height()),
                      Qt::AlignLeft | Qt::AlignVCenter,
                      detailMetrics.elidedText(detailText, Qt::ElideRight, textWidth));
    painter->restore();
}

bool BaiduNetdiskFileItem::editorEvent(QEvent *event, QAbstractItemModel *model,
                                       const QStyleOptionViewItem &option, const QModelIndex &index)
{
    Q_UNUSED(model);
    const auto *mouse = dynamic_cast<const QMouseEvent *>(event);
    if (!mouse || mouse->button() != Qt::LeftButton)
        return false;
    // The whole row is the tap target, the space between cards included.
    const bool inside = option.rect.contains(mouse->position().toPoint());
    if (event->type() == QEvent::MouseButtonPress) {
        m_pressed = inside ? QPersistentModelIndex(index) : QPersistentModelIndex();
        return inside;
    }
    if (event->type() == QEvent::MouseButtonRelease) {
        const bool tapped = inside && m_pressed.isValid() && m_pressed == index;
        m_pressed = QPersistentModelIndex();
        if (tapped && m_onTap)
            m_onTap(index);
        return tapped;
    }
    return false;
}

void BaiduNetdiskFileItem::requestThumbnail(const QString &address) const
{
    if (m_loading.contains(address))
        return;
    m_loading.insert(address);
    auto *self = const_cast<BaiduNetdiskFileItem *>(this);
    self->loadThumbnail(address, self->m_lifetime.token());
}

QCoro::Task<void> BaiduNetdiskFileItem::loadThumbnail(QString address, LifetimeToken alive)
{
    ImageSource *source = m_images.defaultSource;
    QString path;
    bool failed = source == nullptr;
    if (source) {
        try {
            path = co_await source->imageFile(getImageUrl(address));
        } catch (const std::exception &) {
            failed = true;
        }
    }
    if (!alive)
        co_return;
    const int decoded = Metrics::kThumbnailSize * 2;
    QImage image = failed ? QImage() : readImageFile(path, QSize(decoded, decoded));
    m_loading.remove(address);
    if (image.isNull()) {
        m_failed.insert(address);
    } else {
        if (m_thumbnails.size() >= kThumbnailCacheLimit)
            m_thumbnails.clear();
        m_thumbnails.insert(address, std::move(image));
    }
    Q_EMIT thumbnailSettled(address);
}

void BaiduNetdiskFileItem::repaintView() const
{
    if (auto *view = qobject_cast<QAbstractItemView *>(m_view.data()))
        view->viewport()->update();
    else if (m_view)
        m_view->update();
}

void BaiduNetdiskFileItem::spin()
{
    if (!m_spinnerShown) {
        m_spinner.stop();
        return;
    }
    m_spinnerShown = false;
    m_spinnerStep = (m_spinnerStep + 1) % kSpinnerSteps;
    repaintView();
}

} // namespace velmo
