#pragma once

// The page scaffold: a top bar (leading control or back button, the title, actions) over the
// body, and an optional floating button at the bottom end. The top bar keeps clear of window
// controls drawn inside the window (appBarAvoidingWindowControls) and takes an extra leading
// inset from the shell.

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class QHBoxLayout;
class QLabel;
class QVBoxLayout;

namespace velmo {

class Button;

struct AppContainerMetrics
{
    static constexpr int kToolbarHeight = 56;
    static constexpr int kTitlePixelSize = 16;
    // Space at the bar's ends, around the title and between actions.
    static constexpr int kBarPadding = 8;
    static constexpr int kTitleSpacing = 16;
    static constexpr int kActionSpacing = 4;
    static constexpr int kBackButtonSize = 40;
    static constexpr int kBackIconSize = 24;
    static constexpr int kFloatingButtonMargin = 16;
};

class AppContainer : public QWidget
{
    Q_OBJECT

public:
    explicit AppContainer(QWidget *body = nullptr, QWidget *parent = nullptr);

    void setBody(QWidget *body);
    QWidget *body() const { return m_body; }

    // A bold text title, or a part in its place.
    void setTitle(const QString &title);
    void setTitleWidget(QWidget *title);
    QString title() const;
    void setCenterTitle(bool center);

    // The back button shows when asked for, a back action is given and no leading part is set;
    // the router gives the action that leaves the page.
    void setShowBackButton(bool show);
    void setBackAction(std::function<void()> onBack);
    // A leading part in place of the back button, at a width (its own when 0).
    void setLeading(QWidget *leading, int width = 0);
    void setActions(const QList<QWidget *> &actions);
    // A floating button over the body's bottom end corner.
    void setFloatingButton(QWidget *button);
    // Extra space before the bar's leading content, for window controls the shell draws.
    void setLeadingInset(int inset);

    QWidget *appBar() const { return m_bar; }
    Button *backButton() const { return m_backButton; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void updateBar();
    void placeFloatingButton();

    QWidget *m_bar;
    QHBoxLayout *m_barLayout;
    QVBoxLayout *m_layout;
    QLabel *m_titleLabel;
    QPointer<QWidget> m_titleWidget;
    QPointer<QWidget> m_body;
    QPointer<QWidget> m_leading;
    QPointer<QWidget> m_floating;
    QList<QPointer<QWidget>> m_actions;
    QWidget *m_actionsBox;
    Button *m_backButton;
    std::function<void()> m_onBack;
    bool m_showBack = false;
    bool m_centerTitle = false;
    int m_leadingInset = 0;
    bool m_windowControlsApplied = false;
};

} // namespace velmo
