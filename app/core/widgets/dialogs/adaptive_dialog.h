#pragma once

// The one way screens show a modal dialog or sheet: a centred dialog on desktop layouts, a
// bottom sheet on phones or when asked for. It completes with the value its content closes it
// with (completeDialog), or with none when it is dismissed.

#include "core/widgets/popup/popup_layer.h"

#include <QColor>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

namespace velmo {

enum class AdaptiveDialogShowType { dialog, bottomSheet };

struct AdaptiveDialogMetrics
{
    // The dialog: at most this wide unless the caller gives a width, kept this far from the
    // window's edges, with rounded corners.
    static constexpr int kDefaultMaxWidth = 560;
    static constexpr int kDialogInsetHorizontal = 40;
    static constexpr int kDialogInsetVertical = 24;
    static constexpr qreal kDialogRadius = 16;
    // The sheet's top corners.
    static constexpr qreal kSheetTopRadius = 16;
    // A sheet's share of the available height when the caller gives none.
    static constexpr qreal kDefaultHeightFactor = 0.7;
    static constexpr int kDefaultHorizontalPadding = 20;
    // Space above the header and below the content; between the title and the content.
    static constexpr int kTopPadding = 20;
    static constexpr int kBottomPadding = 20;
    static constexpr int kTitleSpacing = 12;
    static constexpr qreal kTitleSize = 16;
    // The sheet's drag handle: its size, the space above and below it and its opacity.
    static constexpr int kHandleWidth = 32;
    static constexpr int kHandleHeight = 4;
    static constexpr int kHandleMargin = 12;
    static constexpr qreal kHandleOpacity = 0.4;
    // A sheet dragged down by more than this share of its height closes.
    static constexpr qreal kDragCloseShare = 0.25;
};

struct AdaptiveDialogOptions
{
    // The header's title: a text, or a part (taken) that replaces it.
    std::optional<QString> title;
    QWidget *titleWidget = nullptr;
    // The form; without it a sheet on phone layouts and a dialog elsewhere.
    std::optional<AdaptiveDialogShowType> showType;
    bool barrierDismissible = true;
    // Keeps the application shell's tab bar covered while shown (PopupLayer::coversTabBar).
    bool coverTabBar = false;
    // A sheet shows a drag handle and closes when dragged down.
    bool enableDrag = true;
    // A sheet takes the height of its content, up to its share of the available height.
    bool fitContent = false;
    // A sheet's share of the available height (0.7 when absent); given for a dialog, the
    // dialog's height is that share too instead of its content's.
    std::optional<qreal> heightFactor;
    // Space at the content's sides (20 when absent).
    std::optional<int> horizontalPadding;
    std::optional<int> maxWidth;
    // The content scrolls inside the dialog when it is taller than the room.
    bool scrollable = false;
    // The content scrolls by itself: it gets the room as it is.
    bool selfManagedScroll = false;
    // The surface colour when absent.
    std::optional<QColor> backgroundColor;
    // The route name and navigator the router records.
    QString routeName;
    QString navigatorHint;
};

class AdaptiveDialog
{
public:
    // The form a dialog of `showType` takes in the window of `context`.
    static AdaptiveDialogShowType resolveShowType(const QWidget *context,
                                                  std::optional<AdaptiveDialogShowType> showType);

    // Shows `content` (taken) in the window of `context`; `completion` hears the result.
    static PopupRoute *open(QWidget *content, const QWidget *context,
                            AdaptiveDialogOptions options = {}, PopupCompletion completion = {});
    // The same, awaited.
    static QCoro::Task<PopupResult> show(QWidget *content, const QWidget *context,
                                         AdaptiveDialogOptions options = {});
};

// Closes the open popup that holds `inside` with `value` (popped when it is on top, removed from
// beneath the others otherwise) and gives true; gives false and does nothing when `inside` is
// null or not inside an open popup.
bool completeDialog(const QWidget *inside, PopupResult value = std::nullopt);

} // namespace velmo
