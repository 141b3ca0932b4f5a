#include "core/widgets/gallery/kit_gallery.h"

#include "core/widgets/button.h"
#include "core/widgets/dialogs/adaptive_dialog.h"
#include "core/widgets/dialogs/app_action_sheet.h"
#include "core/widgets/dialogs/app_alert_dialog.h"
#include "core/widgets/dialogs/language_picker_dialog.h"
#include "core/widgets/dialogs/number_input_dialog.h"
#include "core/widgets/icons/icons.h"
#include "core/widgets/parts/app_container.h"
#include "core/widgets/parts/app_country_flag.h"
#include "core/widgets/parts/app_dropdown_menu.h"
#include "core/widgets/parts/center_loading.h"
#include "core/widgets/parts/chips.h"
#include "core/widgets/parts/flow_layout.h"
#include "core/widgets/parts/ga_selection.h"
#include "core/widgets/parts/item_widget.h"
#include "core/widgets/parts/kit_row_delegate.h"
#include "core/widgets/parts/refresh_on_visible.h"
#include "core/widgets/parts/study_parts.h"
#include "core/widgets/parts/surface_card.h"
#include "core/widgets/parts/swipe_action.h"
#include "core/widgets/parts/text_parts.h"
#include "core/widgets/selection/selectable_text.h"
#include "core/widgets/selection/selection_toolbar_area.h"
#include "core/widgets/theme/theme.h"

#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QStandardItemModel>
#include <QVBoxLayout>

namespace velmo {

namespace {

// Sample texts of the gallery; they are not shown to users.
QString sample(const char *text)
{
    return QString::fromUtf8(text);
}

QWidget *sized(QWidget *part, int width, int height)
{
    part->setFixedSize(width, height);
    return part;
}

LanguageConfig sampleLanguage(const char *code, const char *english)
{
    LanguageConfig config;
    config.code = QString::fromLatin1(code);
    config.languageEn = QString::fromUtf8(english);
    return config;
}

} // namespace

KitGallery::KitGallery(Clock &clock, QWidget *parent)
    : QWidget(parent)
    , m_clock(clock)
    , m_column(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("kitGallery"));
    m_column->setContentsMargins(KitGalleryMetrics::kPadding, KitGalleryMetrics::kPadding,
                                 KitGalleryMetrics::kPadding, KitGalleryMetrics::kPadding);
    m_column->setSpacing(KitGalleryMetrics::kSectionSpacing);
    setFixedWidth(KitGalleryMetrics::kWidth);
    addKitSections();
    m_column->addStretch(1);
}

void KitGallery::addSection(const QString &title, const QList<QWidget *> &parts)
{
    m_titles.append(title);
    auto *heading = new DetailSectionTitle(title, this);
    m_column->insertWidget(m_column->count() > 0 &&
                                   m_column->itemAt(m_column->count() - 1)->spacerItem()
                               ? m_column->count() - 1
                               : m_column->count(),
                           heading);
    auto *row = new QWidget(this);
    auto *flow =
        new FlowLayout(row, KitGalleryMetrics::kItemSpacing, KitGalleryMetrics::kItemSpacing);
    for (QWidget *part : parts)
        flow->addWidget(part);
    m_column->insertWidget(m_column->indexOf(heading) + 1, row);
}

void KitGallery::addKitSections()
{
    const auto none = [] {};
    addSection(
        sample("Buttons"),
        {new Button(sample("Filled"), none, ButtonSize::large, ButtonVariant::filled),
         new Button(sample("Outlined"), none, ButtonSize::medium, ButtonVariant::outlined),
         new Button(sample("Text"), none, ButtonSize::small, ButtonVariant::text),
         new Button(new AppIcon(Icons::star, 20), none, ButtonSize::medium, ButtonVariant::plain),
         new Button(sample("Disabled"), {}, ButtonSize::medium, ButtonVariant::filled)});

    QList<QWidget *> icons;
    for (const Icons::Entry &entry : Icons::all())
        icons.append(new AppIcon(entry.glyph, 24));
    addSection(sample("Icons"), icons);

    auto *tapArea = new GaSelectionGestureDetector(new QLabel(sample("Tap area")));
    tapArea->setOnTap(none);
    tapArea->setMouseCursor(Qt::PointingHandCursor);
    auto *container = new AppContainer(new QLabel(sample("Body")));
    container->setTitle(sample("Page title"));
    container->setShowBackButton(true);
    container->setBackAction(none);
    container->setActions(
        {new Button(new AppIcon(Icons::dots, 22), none, ButtonSize::medium, ButtonVariant::plain)});
    addSection(sample("Frames"),
               {tapArea, sized(container, 320, 120), sized(new CenterLoading, 80, 80)});

    auto *card = new SurfaceCard(new QLabel(sample("Card")));
    auto *elevated = new SurfaceCard(new QLabel(sample("Elevated")),
                                     SurfaceCardOptions{.level = SurfaceCardLevel::elevated});
    auto *list =
        new ListContainer({ItemWidget::arrow(none, sample("Language"), Icons::search,
                                             sample("Interface"), sample("English")),
                           ItemWidget::check(true, none, sample("Dark mode")),
                           ItemWidget::switch_([](bool) {}, sample("Autoplay"), true, std::nullopt,
                                               sample("Plays the next episode"))},
                          0);
    list->setFixedWidth(320);
    addSection(sample("Cards and rows"), {card, elevated, list});

    auto *highlighted = new QueryHighlightedText;
    highlighted->setText(sample("The art of the start"));
    highlighted->setQuery(sample("art"));
    highlighted->setFixedWidth(200);
    addSection(sample("Text"), {new TagWidget(sample("New")), new AiGeneratedContentBadge,
                                new DetailSectionTitle(sample("Section")), highlighted,
                                new StudyTimeBreakdown(3600, {{sample("Listening"), 1500}})});

    auto *options =
        new OptionChips<int>({.options = {1, 2, 3},
                              .value = 2,
                              .labelOf = [](const int &v) { return QString::number(v); },
                              .onSelected = [](const int &) {},
                              .customLabel = sample("Custom"),
                              .onCustom = [] {}});
    options->setFixedWidth(260);
    auto *segments =
        new SegmentedControl<int>({{0, sample("Day")}, {1, sample("Week")}, {2, sample("Month")}},
                                  {1}, [](const QSet<int> &) {});
    auto *multi = new MultiOptionChips<int>(
        {.options = {1, 2},
         .isSelected = [](const int &v) { return v == 1; },
         .labelOf = [](const int &v) { return QStringLiteral("Tag %1").arg(v); },
         .onToggle = [](const int &) {}});
    multi->setFixedWidth(200);
    addSection(sample("Choices"), {options, multi, segments, new SelectionCheckIndicator(true),
                                   new SelectionCheckIndicator(false), new Switch(true, {})});

    auto *menu = new AppDropdownMenu<int>(
        {{.value = 1, .label = sample("Newest")}, {.value = 2, .label = sample("Oldest")}},
        [](const int &) {}, 1, new QLabel(sample("Sort")));
    auto *swipe = new SwipeActionRow(
        new QLabel(sample("Swipe me")),
        {{.label = sample("Delete"), .icon = Icons::close, .destructive = true, .key = {}}});
    swipe->setFixedSize(240, 48);
    swipe->open();
    auto *refresh = new RefreshOnVisible(new QLabel(sample("Refreshes when seen")), [] {}, m_clock);
    auto *marker = new LastStudiedMarker(sized(new SurfaceCard, 200, 72), true, 120);
    addSection(sample("Menus and rows"), {menu, swipe, refresh, marker,
                                          new AppCountryFlag(sample("zh-Hant-TW"), 24, 18, true),
                                          new AppCountryFlag(sample("ja"), 24, 18, true)});

    auto *header = new ContentSourceHeader(
        {.title = sample("A podcast about learning languages"),
         .description = sample("Each week two hosts talk about how people learn languages, "
                               "with stories from learners all over the world, tips for daily "
                               "practice and interviews with teachers, researchers and "
                               "polyglots who share what worked for them."),
         .facts = {new TagWidget(sample("English")), new TagWidget(sample("120 episodes"))},
         .expandLabel = sample("More"),
         .collapseLabel = sample("Less")});
    header->setFixedWidth(400);
    addSection(sample("Content"), {header});

    auto *rows = new QListView;
    auto *model = new QStandardItemModel(rows);
    for (int i = 0; i < 3; ++i) {
        auto *item = new QStandardItem;
        item->setData(QVariant::fromValue(KitRow{Icons::bookmarkFilled, sample("Episode title"),
                                                 sample("Listened 12 minutes"), sample("New")}),
                      KitRowDelegate::kRowRole);
        model->appendRow(item);
    }
    rows->setModel(model);
    rows->setItemDelegate(new KitRowDelegate(rows));
    rows->setFrameShape(QFrame::NoFrame);
    rows->setFixedSize(400, 3 * KitRowMetrics::kHeight);
    addSection(sample("List rows"), {rows});

    addDialogSections();
}

void KitGallery::addDialogSections()
{
    // Each button opens its popup over the gallery's window; what it gives back is dropped.
    auto opener = [](const char *label, std::function<void(QWidget *)> open) {
        auto *button = new Button(sample(label), {}, ButtonSize::medium, ButtonVariant::outlined);
        button->setObjectName(QStringLiteral("galleryOpener"));
        button->setOnPressed([button, open = std::move(open)] { open(button); });
        return button;
    };
    QList<QWidget *> dialogs;
    dialogs.append(opener("Dialog", [](QWidget *context) {
        AdaptiveDialogOptions options;
        options.title = sample("Dialog");
        options.routeName = QStringLiteral("galleryDialog");
        AdaptiveDialog::open(new QLabel(sample("Content of the dialog")), context,
                             std::move(options));
    }));
    dialogs.append(opener("Sheet", [](QWidget *context) {
        AdaptiveDialogOptions options;
        options.title = sample("Sheet");
        options.showType = AdaptiveDialogShowType::bottomSheet;
        options.fitContent = true;
        options.routeName = QStringLiteral("gallerySheet");
        AdaptiveDialog::open(new QLabel(sample("Content of the sheet")), context,
                             std::move(options));
    }));
    dialogs.append(opener("Alert", [](QWidget *context) {
        AppAlertDialog::open(context, {.title = sample("Delete the list?"),
                                       .content = sample("Its episodes stay in the library."),
                                       .confirmText = sample("Delete"),
                                       .cancelText = std::nullopt,
                                       .onConfirm = {},
                                       .showCancel = true,
                                       .barrierDismissible = true});
    }));
    dialogs.append(opener("Action sheet", [](QWidget *context) {
        AppActionSheet::open(
            context,
            {{sample("Share"), 1, Icons::search, false}, {sample("Delete"), 2, std::nullopt, true}},
            sample("Cancel"), sample("Episode"));
    }));
    dialogs.append(opener("Number", [](QWidget *context) {
        openNumberInputDialog(context, 20, sample("Daily goal"), 600, 1);
    }));
    dialogs.append(opener("Language", [](QWidget *context) {
        LanguagePickerOptions options;
        options.selected = QStringLiteral("en");
        LanguagePickerDialog::open(context,
                                   {sampleLanguage("en", "English"),
                                    sampleLanguage("ja", "Japanese"),
                                    sampleLanguage("fr", "French"), sampleLanguage("de", "German")},
                                   {QStringLiteral("ja")}, std::move(options));
    }));
    addSection(sample("Dialogs"), dialogs);

    auto *texts = new QWidget;
    auto *column = new QVBoxLayout(texts);
    column->setContentsMargins(0, 0, 0, 0);
    for (const char *line : {"Select words in either line to copy them.",
                             "The selection may run from one line into the next."}) {
        auto *text = new SelectableText(sample(line));
        text->setWordWrap(true);
        column->addWidget(text);
    }
    auto *area = new SelectionToolbarArea(m_clock, {}, texts);
    area->setFixedWidth(400);
    addSection(sample("Selectable text"), {area});
}

QSize KitGallery::sizeHint() const
{
    return {KitGalleryMetrics::kWidth, heightForWidth(KitGalleryMetrics::kWidth)};
}

void KitGallery::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Theme::of(this).pageBackground());
}

} // namespace velmo
