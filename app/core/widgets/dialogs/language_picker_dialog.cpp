#include "core/widgets/dialogs/language_picker_dialog.h"

#include "core/utils/language_code.h"
#include "core/widgets/dialogs/adaptive_dialog.h"
#include "core/widgets/theme/theme.h"
#include "l10n/app_localizations.h"
#include "l10n/app_localizations_y.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QSet>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace velmo {

using Lm = LanguagePickerMetrics;

const QStringList &languagePickerGroupCodes(LanguagePickerGroup group)
{
    // The most learned languages, then the languages of each region; a language stands in the
    // first group that names it.
    static const QStringList common = {
        QStringLiteral("en"), QStringLiteral("zh"), QStringLiteral("ja"), QStringLiteral("ko"),
        QStringLiteral("es"), QStringLiteral("fr"), QStringLiteral("de"), QStringLiteral("ru"),
        QStringLiteral("pt"), QStringLiteral("it")};
    static const QStringList asian = {
        QStringLiteral("yue"), QStringLiteral("th"),  QStringLiteral("vi"), QStringLiteral("id"),
        QStringLiteral("ms"),  QStringLiteral("fil"), QStringLiteral("tl"), QStringLiteral("hi"),
        QStringLiteral("bn"),  QStringLiteral("ta"),  QStringLiteral("te"), QStringLiteral("mr"),
        QStringLiteral("gu"),  QStringLiteral("kn"),  QStringLiteral("ml"), QStringLiteral("pa"),
        QStringLiteral("ur"),  QStringLiteral("ne"),  QStringLiteral("si"), QStringLiteral("km"),
        QStringLiteral("lo"),  QStringLiteral("my"),  QStringLiteral("mn"), QStringLiteral("kk"),
        QStringLiteral("uz"),  QStringLiteral("ky"),  QStringLiteral("tg"), QStringLiteral("jv"),
        QStringLiteral("su")};
    static const QStringList european = {
        QStringLiteral("nl"), QStringLiteral("pl"), QStringLiteral("uk"), QStringLiteral("sv"),
        QStringLiteral("no"), QStringLiteral("nb"), QStringLiteral("nn"), QStringLiteral("da"),
        QStringLiteral("fi"), QStringLiteral("is"), QStringLiteral("el"), QStringLiteral("cs"),
        QStringLiteral("sk"), QStringLiteral("hu"), QStringLiteral("ro"), QStringLiteral("bg"),
        QStringLiteral("hr"), QStringLiteral("sr"), QStringLiteral("bs"), QStringLiteral("sl"),
        QStringLiteral("mk"), QStringLiteral("sq"), QStringLiteral("lt"), QStringLiteral("lv"),
        QStringLiteral("et"), QStringLiteral("be"), QStringLiteral("ca"), QStringLiteral("eu"),
        QStringLiteral("gl"), QStringLiteral("ga"), QStringLiteral("cy"), QStringLiteral("mt"),
        QStringLiteral("lb")};
    static const QStringList middleEastern = {
        QStringLiteral("ar"), QStringLiteral("he"), QStringLiteral("fa"),
        QStringLiteral("tr"), QStringLiteral("ku"), QStringLiteral("az"),
        QStringLiteral("hy"), QStringLiteral("ka"), QStringLiteral("ps")};
    static const QStringList african = {
        QStringLiteral("sw"), QStringLiteral("am"), QStringLiteral("ha"), QStringLiteral("yo"),
        QStringLiteral("ig"), QStringLiteral("zu"), QStringLiteral("xh"), QStringLiteral("af"),
        QStringLiteral("so"), QStringLiteral("rw"), QStringLiteral("mg"), QStringLiteral("sn"),
        QStringLiteral("st"), QStringLiteral("om"), QStringLiteral("ti"), QStringLiteral("wo")};
    static const QStringList none;
    switch (group) {
    case LanguagePickerGroup::common:
        return common;
    case LanguagePickerGroup::asian:
        return asian;
    case LanguagePickerGroup::european:
        return european;
    case LanguagePickerGroup::middleEastern:
        return middleEastern;
    case LanguagePickerGroup::african:
        return african;
    case LanguagePickerGroup::learning:
    case LanguagePickerGroup::other:
    case LanguagePickerGroup::searchResults:
        break;
    }
    return none;
}

QList<LanguagePickerSection>
languagePickerSections(const QList<LanguageConfig> &languages, const QStringList &learningCodes,
                       const QString &query,
                       const std::function<QString(const LanguageConfig &)> &nameOf)
{
    QList<LanguagePickerSection> sections;
    const QString needle = query.trimmed();
    if (!needle.isEmpty()) {
        LanguagePickerSection results{LanguagePickerGroup::searchResults, {}};
        for (const LanguageConfig &language : languages) {
            const QString name = nameOf ? nameOf(language) : language.languageEn;
            for (const QString &text :
                 {name, language.code, language.language, language.languageEn}) {
                if (text.contains(needle, Qt::CaseInsensitive)) {
                    results.languages.append(language);
                    break;
                }
            }
        }
        if (!results.languages.isEmpty())
            sections.append(results);
        return sections;
    }

    QSet<qsizetype> placed;
    auto addSection = [&](LanguagePickerGroup group, QList<qsizetype> indexes) {
        LanguagePickerSection section{group, {}};
        for (qsizetype index : indexes) {
            if (placed.contains(index))
                continue;
            placed.insert(index);
            section.languages.append(languages[index]);
        }
        if (!section.languages.isEmpty())
            sections.append(section);
    };

    QList<qsizetype> learning;
    for (const QString &code : learningCodes) {
        for (qsizetype index = 0; index < languages.size(); ++index) {
            if (languages[index].code == code)
                learning.append(index);
        }
    }
    addSection(LanguagePickerGroup::learning, learning);

    for (LanguagePickerGroup group :
         {LanguagePickerGroup::common, LanguagePickerGroup::asian, LanguagePickerGroup::european,
          LanguagePickerGroup::middleEastern, LanguagePickerGroup::african}) {
        QList<qsizetype> members;
        for (const QString &base : languagePickerGroupCodes(group)) {
            for (qsizetype index = 0; index < languages.size(); ++index) {
                if (extractLanguageCode(languages[index].code).toLower() == base)
                    members.append(index);
            }
        }
        addSection(group, members);
    }

    QList<qsizetype> rest;
    for (qsizetype index = 0; index < languages.size(); ++index)
        rest.append(index);
    addSection(LanguagePickerGroup::other, rest);
    return sections;
}

namespace {

enum LanguageRowRole { kKindRole = Qt::UserRole + 1, kCodeRole, kSelectedRole };
enum RowKind { kSectionRow, kLanguageRow };

QString sectionTitle(const AppLocalizations &l10n, LanguagePickerGroup group)
{
    switch (group) {
    case LanguagePickerGroup::learning:
        return l10n.generateContentLanguage();
    case LanguagePickerGroup::common:
        return l10n.generateContentLanguageCommon();
    case LanguagePickerGroup::asian:
        return l10n.generateContentLanguageAsia();
    case LanguagePickerGroup::european:
        return l10n.generateContentLanguageEurope();
    case LanguagePickerGroup::middleEastern:
        return l10n.generateContentLanguageMiddleEast();
    case LanguagePickerGroup::african:
        return l10n.generateContentLanguageAfrica();
    case LanguagePickerGroup::other:
        return l10n.generateContentLanguageOther();
    case LanguagePickerGroup::searchResults:
        break;
    }
    return QString();
}

// Paints the section titles and the language rows from the theme; the selected language in the
// primary colour with a check mark.
class LanguageRowDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const bool section = index.data(kKindRole).toInt() == kSectionRow;
        return QSize(option.rect.width(), section ? Lm::kSectionHeight : Lm::kRowHeight);
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        const Theme &theme = Theme::of(option.widget);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        const QRect box = option.rect.adjusted(Lm::kRowPadding, 0, -Lm::kRowPadding, 0);
        const QString text = index.data(Qt::DisplayRole).toString();
        if (index.data(kKindRole).toInt() == kSectionRow) {
            painter->setFont(TextStyle{Lm::kSectionTextSize, QFont::DemiBold}.font(theme.font()));
            painter->setPen(theme.secondaryTextColor());
            painter->drawText(box, Qt::AlignLeft | Qt::AlignBottom | Qt::TextSingleLine, text);
            painter->restore();
            return;
        }
        if (option.state & (QStyle::State_MouseOver | QStyle::State_HasFocus)) {
            painter->fillRect(option.rect, theme.colors.surfaceContainerHigh);
        }
        const bool selected = index.data(kSelectedRole).toBool();
        const QColor color = selected ? theme.colors.primary : theme.textColor();
        painter->setFont(
            TextStyle{Lm::kRowTextSize, selected ? QFont::DemiBold : QFont::Normal}.font(
                theme.font()));
        painter->setPen(color);
        painter->drawText(box.adjusted(0, 0, -(Lm::kCheckSize + Lm::kRowPadding), 0),
                          Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
        if (selected) {
            const QRectF check(box.right() - Lm::kCheckSize,
                               box.center().y() - Lm::kCheckSize / 2.0, Lm::kCheckSize,
                               Lm::kCheckSize);
            QPainterPath mark;
            mark.moveTo(check.left() + check.width() * 0.15, check.top() + check.height() * 0.55);
            mark.lineTo(check.left() + check.width() * 0.4, check.top() + check.height() * 0.8);
            mark.lineTo(check.left() + check.width() * 0.85, check.top() + check.height() * 0.25);
            painter->setPen(
                QPen(color, Lm::kCheckStroke, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            painter->setBrush(Qt::NoBrush);
            painter->drawPath(mark);
        }
        painter->restore();
    }
};

class LanguagePickerContent : public QWidget
{
public:
    LanguagePickerContent(const QWidget *context, QList<LanguageConfig> languages,
                          QStringList learningCodes, LanguagePickerOptions options)
        : m_context(const_cast<QWidget *>(context))
        , m_languages(std::move(languages))
        , m_learningCodes(std::move(learningCodes))
        , m_options(std::move(options))
    {
        setObjectName(QStringLiteral("LanguagePicker"));
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(Lm::kSearchSpacing);
        m_search = new QLineEdit;
        m_search->setObjectName(QStringLiteral("LanguagePickerSearch"));
        m_search->setPlaceholderText(l10n().generateContentSearchLanguageHint());
        m_search->setClearButtonEnabled(true);
        layout->addWidget(m_search);

        m_list = new QListWidget;
        m_list->setObjectName(QStringLiteral("LanguagePickerList"));
        m_list->setFrameShape(QFrame::NoFrame);
        m_list->setItemDelegate(new LanguageRowDelegate(m_list));
        m_list->setMouseTracking(true);
        m_list->setUniformItemSizes(false);
        m_list->viewport()->setAutoFillBackground(false);
        layout->addWidget(m_list, 1);

        m_empty = new QLabel(l10n().mediaLanguageNoResult());
        m_empty->setObjectName(QStringLiteral("LanguagePickerEmpty"));
        m_empty->setAlignment(Qt::AlignCenter);
        layout->addWidget(m_empty, 1);

        connect(m_search, &QLineEdit::textChanged, this, [this] { rebuild(); });
        connect(m_list, &QListWidget::itemClicked, this,
                [this](QListWidgetItem *item) { choose(item); });
        connect(m_list, &QListWidget::itemActivated, this,
                [this](QListWidgetItem *item) { choose(item); });
        rebuild();
    }

    QSize sizeHint() const override { return QSize(Lm::kPreferredWidth, Lm::kPreferredHeight); }

private:
    void rebuild()
    {
        m_list->clear();
        const auto nameOf = [this](const LanguageConfig &language) {
            return AppLocalizationsY::languageOptionName(l10n(), language, m_options.isOutput);
        };
        const QList<LanguagePickerSection> sections =
            languagePickerSections(m_languages, m_learningCodes, m_search->text(), nameOf);
        QListWidgetItem *selectedItem = nullptr;
        for (const LanguagePickerSection &section : sections) {
            if (section.group != LanguagePickerGroup::searchResults) {
                auto *header = new QListWidgetItem(sectionTitle(l10n(), section.group), m_list);
                header->setData(kKindRole, kSectionRow);
                header->setFlags(Qt::NoItemFlags);
            }
            for (const LanguageConfig &language : section.languages) {
                auto *row = new QListWidgetItem(nameOf(language), m_list);
                const bool selected = m_options.selected && *m_options.selected == language.code;
                row->setData(kKindRole, kLanguageRow);
                row->setData(kCodeRole, language.code);
                row->setData(kSelectedRole, selected);
                if (selected && !selectedItem)
                    selectedItem = row;
            }
        }
        m_list->setVisible(!sections.isEmpty());
        m_empty->setVisible(sections.isEmpty());
        if (selectedItem)
            m_list->scrollToItem(selectedItem, QAbstractItemView::PositionAtCenter);
    }

    void choose(QListWidgetItem *item)
    {
        if (!item || item->data(kKindRole).toInt() != kLanguageRow)
            return;
        completeDialog(this, item->data(kCodeRole));
    }

    // The catalog of the screen that opened the picker (the picker's own window is not known
    // while it is built).
    const AppLocalizations &l10n() const
    {
        return AppLocalizations::of(m_context ? static_cast<const QWidget *>(m_context) : this);
    }

    QPointer<QWidget> m_context;
    QList<LanguageConfig> m_languages;
    QStringList m_learningCodes;
    LanguagePickerOptions m_options;
    QLineEdit *m_search;
    QListWidget *m_list;
    QLabel *m_empty;
};

std::optional<QString> toCode(const PopupResult &value)
{
    if (!value)
        return std::nullopt;
    return value->toString();
}

PopupRoute *openPicker(const QWidget *context, QList<LanguageConfig> languages,
                       QStringList learningCodes, LanguagePickerOptions options,
                       PopupCompletion completion)
{
    AdaptiveDialogOptions dialog;
    dialog.title =
        options.title.value_or(AppLocalizations::of(context).generateContentChooseLanguage());
    dialog.maxWidth = Lm::kMaxWidth;
    dialog.selfManagedScroll = true;
    auto *content = new LanguagePickerContent(context, std::move(languages),
                                              std::move(learningCodes), std::move(options));
    return AdaptiveDialog::open(content, context, std::move(dialog), std::move(completion));
}

} // namespace

PopupRoute *LanguagePickerDialog::open(const QWidget *context, QList<LanguageConfig> languages,
                                       QStringList learningCodes, LanguagePickerOptions options,
                                       std::function<void(std::optional<QString>)> completion)
{
    return openPicker(context, std::move(languages), std::move(learningCodes), std::move(options),
                      [completion = std::move(completion)](PopupResult value) {
                          if (completion)
                              completion(toCode(value));
                      });
}

QCoro::Task<std::optional<QString>> LanguagePickerDialog::show(const QWidget *context,
                                                               QList<LanguageConfig> languages,
                                                               QStringList learningCodes,
                                                               LanguagePickerOptions options)
{
    auto state = std::make_shared<PopupResultAwaiter::State>();
    openPicker(context, std::move(languages), std::move(learningCodes), std::move(options),
               PopupResultAwaiter::completionFor(state));
    const PopupResult value = co_await PopupResultAwaiter(state);
    co_return toCode(value);
}

} // namespace velmo
