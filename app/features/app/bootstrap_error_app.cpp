#include "features/app/bootstrap_error_app.h"

#include "core/utils/white_space.h"
#include "theme.h"

#include <QFont>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

namespace velmo {

namespace {

// The outlined error sign: a ring with an exclamation mark, drawn at any pixel ratio. Its
// geometry is the icon font glyph's, on that glyph's 24-unit grid.
class ErrorOutlineIcon final : public QWidget
{
public:
    explicit ErrorOutlineIcon(QWidget *parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("BootstrapErrorIcon"));
        setFixedSize(AppTheme::kStartupErrorIconSize, AppTheme::kStartupErrorIconSize);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        static constexpr qreal kGrid = 24;
        static constexpr qreal kCentre = 12;
        static constexpr qreal kRingRadius = 9;
        static constexpr qreal kStroke = 2;
        static constexpr qreal kMarkLeft = 11;
        static constexpr qreal kBarTop = 7;
        static constexpr qreal kBarLength = 6;
        static constexpr qreal kDotTop = 15;

        const qreal unit = width() / kGrid;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(AppTheme::kStartupErrorIcon, kStroke * unit));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(QPointF(kCentre, kCentre) * unit, kRingRadius * unit,
                            kRingRadius * unit);
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppTheme::kStartupErrorIcon);
        painter.drawRect(
            QRectF(kMarkLeft * unit, kBarTop * unit, kStroke * unit, kBarLength * unit));
        painter.drawRect(QRectF(kMarkLeft * unit, kDotTop * unit, kStroke * unit, kStroke * unit));
    }
};

QLabel *textLabel(const QString &objectName, const QString &text, qreal pointSize,
                  QFont::Weight weight, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(objectName);
    label->setWordWrap(true);
    QFont font = label->font();
    font.setPointSizeF(pointSize);
    font.setWeight(weight);
    label->setFont(font);
    return label;
}

} // namespace

QString bootstrapErrorDetails(QString errorText, QStringList stackLines)
{
    QStringList kept;
    for (const QString &line : stackLines) {
        if (isBlank(line))
            continue;
        kept.append(line);
        if (kept.size() == BootstrapErrorApp::kMaxStackLines)
            break;
    }
    if (kept.isEmpty())
        return errorText;
    return errorText + QStringLiteral("\n\n") + kept.join(QLatin1Char('\n'));
}

BootstrapErrorApp::BootstrapErrorApp(QString error, QStringList stackTrace, QWidget *parent)
    : QWidget(parent)
    , m_details(bootstrapErrorDetails(std::move(error), std::move(stackTrace)))
{
    setObjectName(QStringLiteral("BootstrapErrorApp"));
    setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, AppTheme::kStartupErrorBackground);
    setPalette(palette);

    auto *column = new QWidget;
    column->setObjectName(QStringLiteral("BootstrapErrorColumn"));
    column->setMaximumWidth(AppTheme::kStartupErrorColumnMaxWidth);
    auto *columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    columnLayout->setSpacing(AppTheme::kStartupErrorSpacing);

    const qreal body = AppTheme::kStartupErrorBodyPointSize;
    columnLayout->addWidget(new ErrorOutlineIcon(column), 0, Qt::AlignHCenter);
    QLabel *title = textLabel(QStringLiteral("BootstrapErrorTitle"), QStringLiteral("启动失败"),
                              AppTheme::kStartupErrorTitlePointSize, QFont::DemiBold, column);
    title->setAlignment(Qt::AlignCenter);
    columnLayout->addWidget(title);
    QLabel *message = textLabel(QStringLiteral("BootstrapErrorMessage"),
                                QStringLiteral("应用初始化时遇到问题，暂时无法进入。"), body,
                                QFont::Normal, column);
    message->setAlignment(Qt::AlignCenter);
    columnLayout->addWidget(message);
    columnLayout->addWidget(textLabel(QStringLiteral("BootstrapErrorStepsHeading"),
                                      QStringLiteral("请尝试以下步骤："), body, QFont::DemiBold,
                                      column));
    const QStringList steps{
        QStringLiteral("1. 安装微软 Visual C++ 运行库（VC++ Redistributable x64）"),
        QStringLiteral("2. 安装 / 更新 WebView2 Runtime"),
        QStringLiteral("3. 更新显卡驱动后重启电脑"),
        QStringLiteral("4. 完全退出应用并重新打开"),
    };
    columnLayout->addWidget(textLabel(QStringLiteral("BootstrapErrorSteps"),
                                      steps.join(QLatin1Char('\n')), body, QFont::Normal, column));
    QLabel *caption = textLabel(QStringLiteral("BootstrapErrorCaption"),
                                QStringLiteral("错误详情（可复制反馈给客服）："),
                                AppTheme::kStartupErrorCaptionPointSize, QFont::Normal, column);
    QPalette captionPalette = caption->palette();
    captionPalette.setColor(QPalette::WindowText, AppTheme::kStartupErrorCaption);
    caption->setPalette(captionPalette);
    columnLayout->addWidget(caption);

    auto *details = new QLabel(m_details, column);
    details->setObjectName(QStringLiteral("BootstrapErrorDetails"));
    details->setWordWrap(true);
    details->setTextFormat(Qt::PlainText);
    details->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPointSizeF(AppTheme::kStartupErrorDetailsPointSize);
    details->setFont(mono);
    details->setStyleSheet(
        QStringLiteral("QLabel { background: %1; border-radius: %2px; padding: %3px; }")
            .arg(AppTheme::kStartupErrorDetailsBox.name())
            .arg(AppTheme::kStartupErrorDetailsRadius)
            .arg(AppTheme::kStartupErrorDetailsPadding));
    columnLayout->addWidget(details);

    // The column, centred both ways, in a scroll area that takes the page's background.
    auto *content = new QWidget;
    auto *rows = new QVBoxLayout(content);
    const int padding = AppTheme::kStartupErrorPagePadding;
    rows->setContentsMargins(padding, padding, padding, padding);
    rows->addStretch();
    auto *centred = new QHBoxLayout;
    centred->addStretch();
    centred->addWidget(column, 1);
    centred->addStretch();
    rows->addLayout(centred);
    rows->addStretch();

    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("BootstrapErrorScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setWidget(content);
    scroll->viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);
}

} // namespace velmo
