#pragma once

// The on-boarding page ("/onboarding"): the logo and slogan over four pages of questions (native
// language, languages to learn, level, daily goal) and a bottom bar with the back button, the
// page dots and the next or done button. A page change slides over 350 ms with an ease-in curve;
// meanwhile the bar's buttons do nothing. No question needs an answer. Done marks on-boarding
// finished and replaces the page with the Home tab, where the guard sends a signed-out user on
// to sign-in.
//
// The language lists come from the app configuration's language list, asked for once when the
// page is first shown and the user has given consent; without a list the first two pages show
// no choices.

#include "shared/models/config/language_config.h"

#include <QAbstractButton>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <chrono>
#include <functional>

class QLabel;
class QVBoxLayout;
class QVariantAnimation;

namespace velmo {

class Button;
class ChipWrap;
class CubitBase;
class OnBoardingCubit;

struct OnBoardingPageServices
{
    OnBoardingCubit *onBoarding = nullptr;
    // The app configuration: its holder (whose state changes the page follows; optional), the
    // consent, the language list and the request for it.
    CubitBase *appConfig = nullptr;
    std::function<bool()> privacyConsent;
    std::function<QList<LanguageConfig>()> languageConfig;
    std::function<void()> fetchLanguageConfig;
    // Replaces the page with the route of that name ("app").
    std::function<void(const QString &routeName)> replaceNamed;
};

// One choice of a list: an optional leading part, its text, an optional trailing text and a
// tick when selected; filled with the primary colour when selected, outlined otherwise.
class OnBoardingChoiceTile final : public QAbstractButton
{
    Q_OBJECT

public:
    static constexpr int kHeight = 52;
    static constexpr int kRadius = 12;
    static constexpr int kPadding = 16;

    OnBoardingChoiceTile(QWidget *leading, const QString &text, const QString &trailing,
                         bool selected, std::function<void()> onTap, QWidget *parent = nullptr);

    bool isSelected() const { return m_selected; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_selected;
    QList<QLabel *> m_labels;
};

class OnBoardingPage final : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kPageCount = 4;
    static constexpr std::chrono::milliseconds kPageChange{350};
    static constexpr int kLogoHeight = 64;
    static constexpr int kPadding = 24;
    static constexpr int kTileSpacing = 12;
    static constexpr int kDotSize = 8;

    explicit OnBoardingPage(OnBoardingPageServices services, QWidget *parent = nullptr);

    int currentPage() const { return m_page; }
    bool isChangingPage() const;
    // The running page change; tests finish it at once.
    QVariantAnimation *pageAnimation() const { return m_animation; }

    Button *previousButton() const { return m_previous; }
    Button *nextButton() const { return m_next; }
    Button *doneButton() const { return m_done; }
    // The choice with a key ("onboarding-native-<code>", "onboarding-level-<n>",
    // "onboarding-goal-<minutes>") or the chip "onboarding-learning-<code>".
    QAbstractButton *choice(const QString &key) const;
    // The keys of the choices of one page, in order.
    QStringList choiceKeys(int page) const;

    // Builds the lists again from the answers and the language list.
    void render();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *makePage(const QString &question, const QString &hint, QWidget *body);
    void goToPage(int page);
    void placePages(qreal offset);
    void renderBar();
    void finish();

    OnBoardingPageServices m_services;
    QWidget *m_pager;
    QList<QWidget *> m_pages;
    QVBoxLayout *m_nativeList;
    ChipWrap *m_learningChips;
    QVBoxLayout *m_levelList;
    QVBoxLayout *m_goalList;
    Button *m_previous;
    Button *m_next;
    Button *m_done;
    QList<QWidget *> m_dots;
    QVariantAnimation *m_animation;
    int m_page = 0;
    bool m_shown = false;
};

} // namespace velmo
