#include "core/widgets/dialogs/number_input_dialog.h"

#include "core/widgets/button.h"
#include "core/widgets/dialogs/dialog_parts.h"
#include "core/widgets/theme/app_style.h"
#include "core/widgets/theme/theme.h"
#include "l10n/app_localizations.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

namespace velmo {

using Nm = NumberInputDialogMetrics;

std::optional<qint64> numberInputValue(const QString &text, std::optional<qint64> max, qint64 min)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    bool ok = false;
    qint64 value = trimmed.toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    value = std::max(value, min);
    if (max)
        value = std::min(value, *max);
    return value;
}

namespace {

class NumberInputContent : public QWidget
{
public:
    NumberInputContent(const QWidget *context, std::optional<qint64> initial,
                       std::optional<qint64> max, qint64 min,
                       std::function<QCoro::Task<void>(qint64)> onSubmit)
        : m_max(max)
        , m_min(min)
        , m_onSubmit(std::move(onSubmit))
    {
        setObjectName(QStringLiteral("NumberInputDialog"));
        const AppLocalizations &l10n = AppLocalizations::of(context);
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);

        m_field = new QLineEdit(initial ? QString::number(*initial) : QString());
        m_field->setObjectName(QStringLiteral("NumberInputField"));
        m_field->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), m_field));
        m_field->setInputMethodHints(Qt::ImhDigitsOnly);
        layout->addWidget(m_field);

        m_error =
            makeDialogLabel(l10n.somethingWentWrong(), Nm::kErrorSize, QFont::Normal, context);
        m_error->setObjectName(QStringLiteral("NumberInputError"));
        QPalette palette = m_error->palette();
        palette.setColor(QPalette::WindowText, Theme::of(context).colors.error);
        m_error->setPalette(palette);
        m_error->hide();
        layout->addSpacing(Nm::kFieldSpacing);
        layout->addWidget(m_error);
        layout->addSpacing(Nm::kButtonsSpacing);

        auto *buttons = new QHBoxLayout;
        buttons->setSpacing(Nm::kButtonGap);
        auto *cancel = new Button(
            l10n.cancel(), [this] { completeDialog(this, std::nullopt); }, ButtonSize::medium,
            ButtonVariant::outlined);
        cancel->setObjectName(QStringLiteral("NumberInputCancel"));
        m_confirm = new Button(
            l10n.confirm(), [this] { confirm(); }, ButtonSize::medium, ButtonVariant::filled);
        m_confirm->setObjectName(QStringLiteral("NumberInputConfirm"));
        buttons->addWidget(cancel, 1);
        buttons->addWidget(m_confirm, 1);
        layout->addLayout(buttons);

        connect(m_field, &QLineEdit::returnPressed, this, [this] { confirm(); });
    }

    QLineEdit *field() const { return m_field; }

private:
    void confirm()
    {
        if (m_submitting)
            return;
        const std::optional<qint64> value = numberInputValue(m_field->text(), m_max, m_min);
        if (!value)
            return;
        if (!m_onSubmit) {
            completeDialog(this, QVariant::fromValue(*value));
            return;
        }
        submit(*value);
    }

    QCoro::Task<void> submit(qint64 value)
    {
        QPointer<NumberInputContent> self(this);
        m_submitting = true;
        m_confirm->setOnPressed({});
        m_error->hide();
        bool failed = false;
        // A copy: the call's captures must outlive this dialog should it close meanwhile.
        const std::function<QCoro::Task<void>(qint64)> onSubmit = m_onSubmit;
        try {
            co_await onSubmit(value);
        } catch (...) {
            failed = true;
        }
        if (!self)
            co_return;
        m_submitting = false;
        m_confirm->setOnPressed([this] { confirm(); });
        if (failed) {
            m_error->show();
            setTextFieldError(*m_field, true);
            co_return;
        }
        completeDialog(this, QVariant::fromValue(value));
    }

    std::optional<qint64> m_max;
    qint64 m_min;
    std::function<QCoro::Task<void>(qint64)> m_onSubmit;
    QLineEdit *m_field;
    QLabel *m_error;
    Button *m_confirm;
    bool m_submitting = false;
};

std::optional<qint64> toNumber(const PopupResult &value)
{
    if (!value)
        return std::nullopt;
    return value->toLongLong();
}

PopupRoute *openNumberInput(const QWidget *context, std::optional<qint64> initial,
                            const QString &title, std::optional<qint64> max, qint64 min,
                            NumberInputOptions options, PopupCompletion completion)
{
    const bool submits = bool(options.onSubmit);
    auto *content = new NumberInputContent(context, initial, max, min, std::move(options.onSubmit));
    AdaptiveDialogOptions dialog;
    dialog.title = title;
    dialog.maxWidth = Nm::kMaxWidth;
    dialog.fitContent = true;
    dialog.showType = options.showType;
    dialog.barrierDismissible = !submits;
    QPointer<QLineEdit> field = content->field();
    PopupRoute *route =
        AdaptiveDialog::open(content, context, std::move(dialog), std::move(completion));
    if (route && field) {
        field->setFocus(Qt::PopupFocusReason);
        field->selectAll();
    }
    return route;
}

} // namespace

PopupRoute *openNumberInputDialog(const QWidget *context, std::optional<qint64> initial,
                                  const QString &title, std::optional<qint64> max, qint64 min,
                                  NumberInputOptions options,
                                  std::function<void(std::optional<qint64>)> completion)
{
    return openNumberInput(context, initial, title, max, min, std::move(options),
                           [completion = std::move(completion)](PopupResult value) {
                               if (completion)
                                   completion(toNumber(value));
                           });
}

QCoro::Task<std::optional<qint64>> showNumberInputDialog(const QWidget *context,
                                                         std::optional<qint64> initial,
                                                         QString title, std::optional<qint64> max,
                                                         qint64 min, NumberInputOptions options)
{
    auto state = std::make_shared<PopupResultAwaiter::State>();
    openNumberInput(context, initial, title, max, min, std::move(options),
                    PopupResultAwaiter::completionFor(state));
    const PopupResult value = co_await PopupResultAwaiter(state);
    co_return toNumber(value);
}

} // namespace velmo
