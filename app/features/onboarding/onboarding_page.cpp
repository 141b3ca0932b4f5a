#include "features/onboarding/onboarding_page.h"

#include "core/widgets/button.h"
#include "core/widgets/icons/icons.h"
#include "core/widgets/parts/app_country_flag.h"
#include "core/widgets/parts/chips.h"
#include "core/widgets/theme/text_styles.h"
#include "core/widgets/theme/theme.h"
#include "features/onboarding/onboarding_cubit.h"
#include "features/onboarding/onboarding_options.h"
#include "l10n/app_locale.h"
#include "l10n/app_localizations.h"
#include "l10n/app_localizations_y.h"
#include "shared/cubit/cubit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVariantAnimation>

namespace velmo {

namespace {

constexpr int kFlagWidth = 28;
constexpr int kFlagHeight = 20;
constexpr int kIconSize = 22;
constexpr int kChipSpacing = 8;

QWidget *languageFlag(const LanguageConfig &language)
{
    return language.countryCode.isEmpty()
               ? new AppCountryFlag(language.code, kFlagWidth, kFlagHeight, true)
               : new AppCountryFlag(language.countryCode, kFlagWidth, kFlagHeight);
}

void clearLayout(QVBoxLayout *layout)
{
    while (QLayoutItem *item = layout->takeAt(0)) {
        // A tile may be the one whose tap asked for this; it goes once that tap is done.
        if (QWidget *widget = item->widget()) {
            widget->setObjectName(QString());
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
}

QString levelText(const AppLocalizations &l10n, int level)
{
    switch (level) {
    case 0:
        return l10n.newbie();
    case 1:
        return l10n.beginner();
    case 2:
        return l10n.intermediate();
    default:
        return l10n.advanced();
    }
}

IconGlyph levelIcon(int level)
{
    switch (level) {
    case 0:
        return Icons::sparkles;
    case 1:
        return Icons::star;
    case 2:
        return Icons::flame;
    default:
        return Icons::calendarStats;
    }
}

QString goalLabel(const AppLocalizations &l10n, int minutes)
{
    switch (minutes) {
    case 5:
        return l10n.onBoardingPageFourDailyGoalOne();
    case 10:
        return l10n.onBoardingPageFourDailyGoalTwo();
    case 20:
        return l10n.onBoardingPageFourDailyGoalThree();
    case 30:
        return l10n.onBoardingPageFourDailyGoalFour();
    case 45:
        return l10n.onBoardingPageFourDailyGoalFive();
    default:
        return l10n.onBoardingPageFourDailyGoalSix();
    }
}

QVBoxLayout *tileColumn(QWidget *&holder)
{
    holder = new QWidget;
    auto *layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(OnBoardingPage::kTileSpacing);
    return layout;
}

} // namespace

OnBoardingChoiceTile::OnBoardingChoiceTile(QWidget *leading, const QString &text,
                                           const QString &trailing, bool selected,
                                           std::function<void()> onTap, QWidget *parent)
    : QAbstractButton(parent)
    , m_selected(selected)
{
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setText(text);
    const Theme &theme = Theme::of(parent);
    const QColor foreground = selected ? theme.colors.onPrimary : theme.colors.onSurface;
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(kPadding, 0, kPadding, 0);
    layout->setSpacing(kPadding / 2);
    if (leading) {
        leading->setAttribute(Qt::WA_TransparentForMouseEvents);
        layout->addWidget(leading);
    }
    auto addLabel = [&](const QString &value) {
        auto *label = new QLabel(value);
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, foreground);
        label->setPalette(palette);
        m_labels.append(label);
        return label;
    };
    layout->addWidget(addLabel(text));
    layout->addStretch(1);
    if (!trailing.isEmpty())
        layout->addWidget(addLabel(trailing));
    if (selected) {
        auto *tick = new AppIcon(Icons::check, kIconSize, foreground);
        tick->setObjectName(QStringLiteral("onboarding-tick"));
        tick->setAttribute(Qt::WA_TransparentForMouseEvents);
        layout->addWidget(tick);
    }
    connect(this, &QAbstractButton::clicked, this, [onTap = std::move(onTap)] {
        if (onTap)
            onTap();
    });
}

void OnBoardingChoiceTile::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Theme &theme = Theme::of(this);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (m_selected) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(theme.colors.primary);
    } else {
        painter.setPen(QPen(theme.colors.outlineVariant, 1));
        painter.setBrush(theme.colors.surface);
    }
    painter.drawRoundedRect(box, kRadius, kRadius);
}

OnBoardingPage::OnBoardingPage(OnBoardingPageServices services, QWidget *parent)
    : QWidget(parent)
    , m_services(std::move(services))
    , m_pager(new QWidget)
    , m_animation(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("OnBoardingPage"));
    const AppLocalizations &l10n = AppLocalizations::of(parent);

    auto *header = new QHBoxLayout;
    auto *logo = new QLabel;
    logo->setObjectName(QStringLiteral("onboarding-logo"));
    const QPixmap picture(QStringLiteral(":/velmo/icon/logo.png"));
    if (!picture.isNull())
        logo->setPixmap(picture.scaledToHeight(kLogoHeight, Qt::SmoothTransformation));
    auto *slogan = new QLabel(l10n.slogan());
    slogan->setObjectName(QStringLiteral("onboarding-slogan"));
    slogan->setWordWrap(true);
    header->addWidget(logo);
    header->addWidget(slogan, 1);

    QWidget *nativeHolder = nullptr;
    m_nativeList = tileColumn(nativeHolder);
    m_learningChips = new ChipWrap(kChipSpacing, kChipSpacing);
    QWidget *levelHolder = nullptr;
    m_levelList = tileColumn(levelHolder);
    QWidget *goalHolder = nullptr;
    m_goalList = tileColumn(goalHolder);
    m_pages = {
        makePage(l10n.onBoardingPageOneQuestion(), {}, nativeHolder),
        makePage(l10n.onBoardingPageTwoQuestion(), l10n.onBoardingPageTwoMultipleSelection(),
                 m_learningChips),
        makePage(l10n.onBoardingPageThreeQuestion(), {}, levelHolder),
        makePage(l10n.onBoardingPageFourQuestion(), {}, goalHolder),
    };
    for (QWidget *page : std::as_const(m_pages))
        page->setParent(m_pager);
    m_pager->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

    m_previous = new Button(
        l10n.previous(), [this] { goToPage(m_page - 1); }, ButtonSize::medium,
        ButtonVariant::outlined);
    m_previous->setObjectName(QStringLiteral("onboarding-previous"));
    m_next = new Button(
        l10n.continueTo(), [this] { goToPage(m_page + 1); }, ButtonSize::medium,
        ButtonVariant::filled);
    m_next->setObjectName(QStringLiteral("onboarding-next"));
    m_done = new Button(
        l10n.startUsing(), [this] { finish(); }, ButtonSize::medium, ButtonVariant::filled);
    m_done->setObjectName(QStringLiteral("onboarding-done"));
    auto *bar = new QHBoxLayout;
    bar->addWidget(m_previous);
    bar->addStretch(1);
    for (int i = 0; i < kPageCount; ++i) {
        auto *dot = new QWidget;
        dot->setFixedSize(kDotSize, kDotSize);
        dot->setAutoFillBackground(true);
        m_dots.append(dot);
        bar->addWidget(dot);
    }
    bar->addStretch(1);
    bar->addWidget(m_next);
    bar->addWidget(m_done);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    layout->addLayout(header);
    layout->addWidget(m_pager, 1);
    layout->addLayout(bar);

    m_animation->setDuration(static_cast<int>(kPageChange.count()));
    m_animation->setEasingCurve(QEasingCurve::InCubic);
    connect(m_animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { placePages(value.toReal()); });
    connect(m_animation, &QVariantAnimation::finished, this, [this] { placePages(m_page); });

    if (m_services.onBoarding)
        connect(m_services.onBoarding, &CubitBase::stateChanged, this, [this] { render(); });
    if (m_services.appConfig)
        connect(m_services.appConfig, &CubitBase::stateChanged, this, [this] { render(); });
    render();
    renderBar();
}

QWidget *OnBoardingPage::makePage(const QString &question, const QString &hint, QWidget *body)
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, kPadding, 0, kPadding);
    layout->setSpacing(kTileSpacing);
    auto *title = new QLabel(question);
    title->setObjectName(QStringLiteral("onboarding-question"));
    title->setWordWrap(true);
    title->setFont(AppTextStyles::subtitle().font(title->font()));
    layout->addWidget(title, 0, Qt::AlignLeft);
    if (!hint.isEmpty()) {
        auto *hintLabel = new QLabel(hint);
        hintLabel->setObjectName(QStringLiteral("onboarding-hint"));
        layout->addWidget(hintLabel, 0, Qt::AlignLeft);
    }
    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setWidget(body);
    layout->addWidget(scroll, 1);
    return page;
}

bool OnBoardingPage::isChangingPage() const
{
    return m_animation->state() == QAbstractAnimation::Running;
}

void OnBoardingPage::goToPage(int page)
{
    if (isChangingPage() || page < 0 || page >= kPageCount || page == m_page)
        return;
    const int from = m_page;
    m_page = page;
    renderBar();
    m_animation->stop();
    m_animation->setStartValue(qreal(from));
    m_animation->setEndValue(qreal(page));
    m_animation->start();
}

void OnBoardingPage::placePages(qreal offset)
{
    const int width = m_pager->width();
    for (int i = 0; i < m_pages.size(); ++i)
        m_pages[i]->setGeometry(qRound((i - offset) * width), 0, width, m_pager->height());
}

void OnBoardingPage::renderBar()
{
    m_previous->setVisible(m_page > 0);
    m_next->setVisible(m_page < kPageCount - 1);
    m_done->setVisible(m_page == kPageCount - 1);
    const Theme &theme = Theme::of(this);
    for (int i = 0; i < m_dots.size(); ++i) {
        QPalette palette = m_dots[i]->palette();
        palette.setColor(QPalette::Window,
                         i == m_page ? theme.colors.primary : theme.colors.outlineVariant);
        m_dots[i]->setPalette(palette);
    }
}

void OnBoardingPage::finish()
{
    if (isChangingPage() || !m_services.onBoarding)
        return;
    m_services.onBoarding->setCompletedOnboarding();
    if (m_services.replaceNamed)
        m_services.replaceNamed(QStringLiteral("app"));
}

void OnBoardingPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    placePages(m_page);
    if (m_shown)
        return;
    m_shown = true;
    if (m_services.privacyConsent && m_services.privacyConsent() && m_services.fetchLanguageConfig)
        m_services.fetchLanguageConfig();
}

void OnBoardingPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (!isChangingPage())
        placePages(m_page);
}

QAbstractButton *OnBoardingPage::choice(const QString &key) const
{
    // The chips of a replaced row wait for deletion under their old names.
    if (key.startsWith(QLatin1String("onboarding-learning-")))
        return m_learningChips->chip(key);
    return findChild<QAbstractButton *>(key);
}

QStringList OnBoardingPage::choiceKeys(int page) const
{
    QStringList keys;
    if (page == 1) {
        for (Chip *chip : m_learningChips->chips())
            keys.append(chip->objectName());
        return keys;
    }
    QVBoxLayout *list = page == 0 ? m_nativeList : page == 2 ? m_levelList : m_goalList;
    for (int i = 0; i < list->count(); ++i) {
        if (QWidget *widget = list->itemAt(i)->widget())
            keys.append(widget->objectName());
    }
    return keys;
}

void OnBoardingPage::render()
{
    if (!m_services.onBoarding)
        return;
    const OnBoardingState answers = m_services.onBoarding->state();
    const QList<LanguageConfig> languages =
        m_services.languageConfig ? m_services.languageConfig() : QList<LanguageConfig>{};
    const AppLocalizations &l10n = AppLocalizations::of(this);
    OnBoardingCubit *holder = m_services.onBoarding;

    clearLayout(m_nativeList);
    for (const LanguageConfig &language : nativeLanguageOptions(languages)) {
        const QString code = language.code;
        auto *tile = new OnBoardingChoiceTile(
            languageFlag(language), AppLocalizationsY::languageOptionName(l10n, language, true), {},
            AppLocale::matchesOption(code, answers.nativeLanguage),
            [holder, code] { holder->setNativeLanguage(code); }, this);
        tile->setObjectName(QStringLiteral("onboarding-native-") + code);
        m_nativeList->addWidget(tile);
    }
    m_nativeList->addStretch(1);

    QList<ChipSpec> chips;
    const QList<LanguageConfig> learning =
        learningLanguageOptions(languages, answers.nativeLanguage);
    for (const LanguageConfig &language : learning) {
        const QString code = language.code;
        chips.append(ChipSpec{AppLocalizationsY::languageOptionName(l10n, language),
                              answers.learningLanguage.contains(code),
                              [holder, code] { holder->setLearningLanguage(code); },
                              QStringLiteral("onboarding-learning-") + code});
    }
    m_learningChips->setChips(chips);
    for (const LanguageConfig &language : learning) {
        if (Chip *chip =
                m_learningChips->chip(QStringLiteral("onboarding-learning-") + language.code))
            chip->setLeading(languageFlag(language));
    }

    clearLayout(m_levelList);
    for (int level : kOnBoardingLevels) {
        auto *tile = new OnBoardingChoiceTile(
            new AppIcon(levelIcon(level), kIconSize), levelText(l10n, level), {},
            level == answers.learningLevel, [holder, level] { holder->setLearningLevel(level); },
            this);
        tile->setObjectName(QStringLiteral("onboarding-level-%1").arg(level));
        m_levelList->addWidget(tile);
    }
    m_levelList->addStretch(1);

    clearLayout(m_goalList);
    for (int minutes : kOnBoardingDailyGoals) {
        const QString amount = QString::number(minutes) + QLatin1Char(' ') + l10n.minutes() +
                               QLatin1Char('/') + l10n.day();
        auto *tile = new OnBoardingChoiceTile(
            nullptr, amount, goalLabel(l10n, minutes), minutes == answers.dailyGoalMinutes,
            [holder, minutes] { holder->setDailyGoalMinutes(minutes); }, this);
        tile->setObjectName(QStringLiteral("onboarding-goal-%1").arg(minutes));
        m_goalList->addWidget(tile);
    }
    m_goalList->addStretch(1);
}

} // namespace velmo
