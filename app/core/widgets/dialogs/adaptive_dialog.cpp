#include "core/widgets/dialogs/adaptive_dialog.h"

#include "core/widgets/responsive.h"
#include "core/widgets/theme/theme.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>
#include <cmath>

namespace velmo {

namespace {

using Dm = AdaptiveDialogMetrics;

int preferredHeightOf(const QWidget &widget, int width)
{
    const int preferred =
        widget.hasHeightForWidth() ? widget.heightForWidth(width) : widget.sizeHint().height();
    return std::max({preferred, widget.minimumSizeHint().height(), widget.minimumHeight()});
}

// The surface of a dialog or sheet: its background, the sheet's drag handle, the header and
// the content at the sides' padding.
class AdaptiveDialogFrame : public QWidget
{
public:
    AdaptiveDialogFrame(QWidget *content, AdaptiveDialogShowType type,
                        const AdaptiveDialogOptions &options)
        : m_type(type)
        , m_options(options)
        , m_content(content)
    {
        setObjectName(QStringLiteral("AdaptiveDialogFrame"));
        const int padding = options.horizontalPadding.value_or(Dm::kDefaultHorizontalPadding);
        auto *layout = new QVBoxLayout(this);
        layout->setSpacing(Dm::kTitleSpacing);
        layout->setContentsMargins(0, hasHandle() ? handleArea() : Dm::kTopPadding, 0,
                                   Dm::kBottomPadding);

        QWidget *title = options.titleWidget;
        if (!title && options.title) {
            auto *label = new QLabel(*options.title);
            label->setObjectName(QStringLiteral("AdaptiveDialogTitle"));
            label->setWordWrap(true);
            label->setFont(TextStyle{Dm::kTitleSize, QFont::DemiBold}.font(Theme::of(this).font()));
            QPalette palette = label->palette();
            palette.setColor(QPalette::WindowText, Theme::of(this).textColor());
            label->setPalette(palette);
            title = label;
        }
        if (title) {
            m_header = new QWidget;
            auto *headerLayout = new QVBoxLayout(m_header);
            headerLayout->setContentsMargins(padding, 0, padding, 0);
            headerLayout->addWidget(title);
            layout->addWidget(m_header);
        }

        m_body = new QWidget;
        auto *bodyLayout = new QVBoxLayout(m_body);
        bodyLayout->setContentsMargins(padding, 0, padding, 0);
        if (content)
            bodyLayout->addWidget(content);
        if (options.scrollable && !options.selfManagedScroll) {
            auto *scroll = new QScrollArea;
            scroll->setObjectName(QStringLiteral("AdaptiveDialogScroll"));
            scroll->setFrameShape(QFrame::NoFrame);
            scroll->setWidgetResizable(true);
            scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            scroll->viewport()->setAutoFillBackground(false);
            m_body->setAutoFillBackground(false);
            scroll->setWidget(m_body);
            layout->addWidget(scroll, 1);
        } else {
            layout->addWidget(m_body, 1);
        }
    }

    AdaptiveDialogShowType type() const { return m_type; }

    // The height the frame wants at `width`: its chrome and its content's preferred height.
    int preferredHeight(int width) const
    {
        const QMargins margins = layout()->contentsMargins();
        int height = margins.top() + margins.bottom();
        const int padding = m_options.horizontalPadding.value_or(Dm::kDefaultHorizontalPadding);
        if (m_header)
            height += preferredHeightOf(*m_header, width) + Dm::kTitleSpacing;
        if (m_content)
            height += preferredHeightOf(*m_content, std::max(0, width - 2 * padding));
        return height;
    }

    // Places the frame in the layer's rectangle.
    QRect placement(const QRect &available) const
    {
        const int availableHeight = available.height();
        if (m_type == AdaptiveDialogShowType::dialog) {
            const int room = std::max(0, available.width() - 2 * Dm::kDialogInsetHorizontal);
            const int width = std::min(m_options.maxWidth.value_or(Dm::kDefaultMaxWidth), room);
            const int maxHeight = std::max(0, availableHeight - 2 * Dm::kDialogInsetVertical);
            const int height = m_options.heightFactor && !m_options.fitContent
                                   ? int(std::lround(*m_options.heightFactor * availableHeight))
                                   : preferredHeight(width);
            const QSize size(width, std::min(height, maxHeight));
            return QRect(QPoint(available.x() + (available.width() - size.width()) / 2,
                                available.y() + (availableHeight - size.height()) / 2),
                         size);
        }
        const int width = std::min(available.width(), m_options.maxWidth.value_or(INT_MAX));
        const int share = int(std::lround(
            m_options.heightFactor.value_or(Dm::kDefaultHeightFactor) * availableHeight));
        const int height = m_options.fitContent ? std::min(preferredHeight(width), share) : share;
        return QRect(available.x() + (available.width() - width) / 2,
                     available.bottom() + 1 - height + m_dragOffset, width, height);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const Theme &theme = Theme::of(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_options.backgroundColor.value_or(theme.colors.surface));
        const QRectF box = rect();
        if (m_type == AdaptiveDialogShowType::dialog) {
            painter.drawRoundedRect(box, Dm::kDialogRadius, Dm::kDialogRadius);
        } else {
            // Round only the top corners: the rounded box runs on below the bottom edge.
            painter.drawRoundedRect(box.adjusted(0, 0, 0, Dm::kSheetTopRadius), Dm::kSheetTopRadius,
                                    Dm::kSheetTopRadius);
        }
        if (hasHandle()) {
            QColor handle = theme.colors.onSurfaceVariant;
            handle.setAlphaF(float(Dm::kHandleOpacity));
            painter.setBrush(handle);
            const QRectF bar((width() - Dm::kHandleWidth) / 2.0, Dm::kHandleMargin,
                             Dm::kHandleWidth, Dm::kHandleHeight);
            painter.drawRoundedRect(bar, Dm::kHandleHeight / 2.0, Dm::kHandleHeight / 2.0);
        }
    }

    void mousePressEvent(QMouseEvent *event) override
    {
        event->accept();
        if (hasHandle() && event->button() == Qt::LeftButton &&
            event->position().y() < layout()->contentsMargins().top() + headerHeight()) {
            m_dragStart = event->globalPosition().y();
            m_dragging = true;
        }
    }

    void mouseMoveEvent(QMouseEvent *event) override
    {
        event->accept();
        if (!m_dragging)
            return;
        m_dragOffset = std::max(0, int(event->globalPosition().y() - m_dragStart));
        if (PopupRoute *route = PopupRoute::of(this))
            route->relayout();
    }

    void mouseReleaseEvent(QMouseEvent *event) override
    {
        event->accept();
        if (!m_dragging)
            return;
        m_dragging = false;
        const bool close = m_dragOffset > height() * Dm::kDragCloseShare;
        m_dragOffset = 0;
        if (PopupRoute *route = PopupRoute::of(this)) {
            if (close)
                route->complete(std::nullopt);
            else
                route->relayout();
        }
    }

private:
    bool hasHandle() const
    {
        return m_type == AdaptiveDialogShowType::bottomSheet && m_options.enableDrag;
    }
    static int handleArea() { return 2 * Dm::kHandleMargin + Dm::kHandleHeight; }
    int headerHeight() const { return m_header ? m_header->height() : 0; }

    AdaptiveDialogShowType m_type;
    AdaptiveDialogOptions m_options;
    QPointer<QWidget> m_content;
    QWidget *m_header = nullptr;
    QWidget *m_body = nullptr;
    qreal m_dragStart = 0;
    int m_dragOffset = 0;
    bool m_dragging = false;
};

} // namespace

AdaptiveDialogShowType
AdaptiveDialog::resolveShowType(const QWidget *context,
                                std::optional<AdaptiveDialogShowType> showType)
{
    if (showType)
        return *showType;
    return Responsive::isMobile(context) ? AdaptiveDialogShowType::bottomSheet
                                         : AdaptiveDialogShowType::dialog;
}

PopupRoute *AdaptiveDialog::open(QWidget *content, const QWidget *context,
                                 AdaptiveDialogOptions options, PopupCompletion completion)
{
    PopupLayer *layer = PopupLayer::of(context);
    if (!layer) {
        delete content;
        if (completion)
            completion(std::nullopt);
        return nullptr;
    }
    auto *frame =
        new AdaptiveDialogFrame(content, resolveShowType(context, options.showType), options);
    QPointer<AdaptiveDialogFrame> placed(frame);
    PopupOptions popup;
    popup.name = options.routeName;
    popup.navigatorHint = options.navigatorHint;
    popup.barrierDismissible = options.barrierDismissible;
    popup.coverTabBar = options.coverTabBar;
    popup.placement = [placed](const QRect &available, QWidget &) {
        return placed ? placed->placement(available) : QRect();
    };
    return layer->open(frame, std::move(popup), std::move(completion));
}

QCoro::Task<PopupResult> AdaptiveDialog::show(QWidget *content, const QWidget *context,
                                              AdaptiveDialogOptions options)
{
    auto state = std::make_shared<PopupResultAwaiter::State>();
    open(content, context, std::move(options), PopupResultAwaiter::completionFor(state));
    co_return co_await PopupResultAwaiter(state);
}

bool completeDialog(const QWidget *inside, PopupResult value)
{
    PopupRoute *route = PopupRoute::of(inside);
    if (!route || !route->isActive())
        return false;
    return route->complete(std::move(value));
}

} // namespace velmo
