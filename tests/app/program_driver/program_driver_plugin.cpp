// The end-to-end test's hands inside the real program: a Qt generic plugin, loaded only when the
// test names it (QT_QPA_GENERIC_PLUGINS=velmoprogramdriver, QT_PLUGIN_PATH at its folder). It
// links nothing of the application: it finds the screens by their class and object names, acts
// on the consent dialog as a user would (ticks the box, presses "Agree and Continue"), waits for
// the Home tab inside the desktop shell, writes a screenshot of the X server's screen, maximises
// the window by a double click on the title-bar strip and reads the caption buttons, reports each
// step as a line to the file VELMO_DRIVER_REPORT names, and closes the window.

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QGenericPlugin>
#include <QPixmap>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace {

constexpr int kPollIntervalMs = 50;
// A safety net for the window state's change: 10 s of polls.
constexpr int kMaximisePolls = 200;

QWidget *findShown(const char *className)
{
    const QWidgetList widgets = QApplication::allWidgets();
    for (QWidget *widget : widgets) {
        if (widget->isVisible() && qstrcmp(widget->metaObject()->className(), className) == 0)
            return widget;
    }
    return nullptr;
}

class ProgramDriver final : public QObject
{
public:
    ProgramDriver()
        : m_reportPath(qEnvironmentVariable("VELMO_DRIVER_REPORT"))
        , m_screenshotPath(qEnvironmentVariable("VELMO_DRIVER_SCREENSHOT"))
    {
        m_sinceStart.start();
        m_poll.setInterval(kPollIntervalMs);
        connect(&m_poll, &QTimer::timeout, this, [this] { step(); });
        m_poll.start();
        report(QStringLiteral("driver loaded"));
    }

private:
    enum class Stage { splash, consent, home, maximise, done };

    void report(const QString &line)
    {
        QFile file(m_reportPath);
        if (m_reportPath.isEmpty() || !file.open(QIODevice::Append | QIODevice::Text))
            return;
        file.write(QString::number(m_sinceStart.elapsed()).toUtf8() + ' ' + line.toUtf8() + '\n');
    }

    void step()
    {
        switch (m_stage) {
        case Stage::splash:
        case Stage::consent:
            if (m_stage == Stage::splash && findShown("velmo::SplashPage")) {
                report(QStringLiteral("splash shown"));
                m_stage = Stage::consent;
            }
            if (QWidget *dialog = findShown("velmo::PrivacyConsentDialog"))
                agree(*dialog);
            break;
        case Stage::home:
            if (QWidget *shell = homeShown())
                captureHome(*shell);
            break;
        case Stage::maximise:
            checkMaximised();
            break;
        case Stage::done:
            break;
        }
    }

    void agree(QWidget &dialog)
    {
        auto *box = dialog.findChild<QWidget *>(QStringLiteral("privacyConsentCheckBox"));
        auto *accept = dialog.findChild<QWidget *>(QStringLiteral("privacyConsentAccept"));
        report(QStringLiteral("consent shown"));
        if (!box || !accept) {
            report(QStringLiteral("error: the consent dialog has no check box or accept button"));
            m_stage = Stage::done;
            return;
        }
        report(QStringLiteral("accept enabled before tick: ") + yesNo(accept->isEnabled()));
        QTest::mouseClick(box, Qt::LeftButton);
        report(QStringLiteral("accept enabled after tick: ") + yesNo(accept->isEnabled()));
        QTest::mouseClick(accept, Qt::LeftButton);
        m_stage = Stage::home;
    }

    // The desktop shell with Home selected over the tab scaffold on its first branch, the consent
    // dialog gone and the window on screen.
    static QWidget *homeShown()
    {
        QWidget *shell = findShown("velmo::WideSidebarShell");
        QWidget *tabs = findShown("velmo::TabScaffold");
        if (!shell || !tabs || findShown("velmo::PrivacyConsentDialog"))
            return nullptr;
        if (shell->property("selectedDestination").toInt() != 0 ||
            tabs->property("currentIndex").toInt() != 0)
            return nullptr;
        const QWindow *window = shell->window()->windowHandle();
        return window && window->isExposed() ? shell : nullptr;
    }

    void captureHome(QWidget &shell)
    {
        QWidget *window = shell.window();
        report(QStringLiteral("home shown: destination %1, tab %2, frameless %3")
                   .arg(shell.property("selectedDestination").toInt())
                   .arg(findShown("velmo::TabScaffold")->property("currentIndex").toInt())
                   .arg(yesNo(window->windowFlags().testFlag(Qt::FramelessWindowHint))));
        // Painted and sent to the X server before its screen is read back (one connection keeps
        // the requests in order).
        window->repaint();
        QCoreApplication::processEvents();
        const QPixmap shot = window->screen()->grabWindow(0);
        const bool saved = !m_screenshotPath.isEmpty() && shot.save(m_screenshotPath, "PNG");
        report(QStringLiteral("screenshot %1 %2x%3")
                   .arg(saved ? QStringLiteral("written") : QStringLiteral("failed"))
                   .arg(shot.width())
                   .arg(shot.height()));

        m_window = window;
        report(QStringLiteral("restore shown before: ") + yesNo(restoreShown()));
        auto *titleBar = shell.findChild<QWidget *>(QStringLiteral("shellTitleBar"));
        if (!titleBar) {
            report(QStringLiteral("error: the shell has no title bar"));
            close();
            return;
        }
        QTest::mouseDClick(titleBar, Qt::LeftButton, {},
                           QPoint(titleBar->width() / 2, titleBar->height() / 2));
        m_stage = Stage::maximise;
    }

    // The maximise button turns into the restore button once the window is maximised.
    void checkMaximised()
    {
        if (!m_window) {
            m_stage = Stage::done;
            return;
        }
        const bool maximised = m_window->isMaximized() && restoreShown();
        if (!maximised && ++m_maximisePolls < kMaximisePolls)
            return;
        report(QStringLiteral("maximised by a double click: %1, restore shown: %2")
                   .arg(yesNo(m_window->isMaximized()), yesNo(restoreShown())));
        close();
    }

    bool restoreShown() const
    {
        QWidget *buttons = findShown("velmo::WindowCaptionButtons");
        if (!buttons)
            return false;
        const QList<QWidget *> children = buttons->findChildren<QWidget *>();
        for (const QWidget *child : children) {
            if (child->property("restore").isValid())
                return child->property("restore").toBool();
        }
        return false;
    }

    void close()
    {
        m_stage = Stage::done;
        report(QStringLiteral("closing"));
        if (m_window)
            m_window->close();
    }

    static QString yesNo(bool value)
    {
        return value ? QStringLiteral("yes") : QStringLiteral("no");
    }

    QString m_reportPath;
    QString m_screenshotPath;
    QElapsedTimer m_sinceStart;
    QTimer m_poll;
    Stage m_stage = Stage::splash;
    QPointer<QWidget> m_window;
    int m_maximisePolls = 0;
};

} // namespace

class ProgramDriverPlugin final : public QGenericPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "program_driver.json")

public:
    QObject *create(const QString &key, const QString &) override
    {
        if (key.compare(QLatin1String("velmoprogramdriver"), Qt::CaseInsensitive) != 0)
            return nullptr;
        return new ProgramDriver;
    }
};

#include "program_driver_plugin.moc"
