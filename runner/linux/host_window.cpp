#include "host_window.h"

#include "common/plugin_registrant.h"
#include "common/window_frame.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

namespace velmo::runner {

HostTopLevelWidget::HostTopLevelWidget(HostWindow *owner)
    : m_owner(owner)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

bool HostTopLevelWidget::event(QEvent *event)
{
    if (m_owner && m_owner->HandleEvent(event))
        return true;
    return QWidget::event(event);
}

void HostTopLevelWidget::closeEvent(QCloseEvent *event)
{
    event->accept();
    if (m_owner)
        m_owner->HandleDestroy();
}

HostWindow::HostWindow() = default;

HostWindow::~HostWindow()
{
    TearDown();
}

bool HostWindow::Open(const std::string &title, const Point &origin, const Size &size)
{
    TearDown();

    QScreen *screen = QGuiApplication::screenAt(QPoint(origin.x, origin.y));
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return false;
    // The host's toolkit exists here already: the screen at the origin tells its DPI.
    const auto screenDpi = [screen](Point) { return VelmoDesktopGetDpiForMonitor(screen); };
    const bool created = OpenAtScaledFrame(origin, size, screenDpi, [&](const WindowFrame &frame) {
        m_physicalFrame =
            QRect(frame.origin.x, frame.origin.y, frame.size.width, frame.size.height);
        m_window = new HostTopLevelWidget(this);
        m_window->setAttribute(Qt::WA_DeleteOnClose, false);
        m_window->setWindowTitle(QString::fromStdString(title));
        // The toolkit places windows in device-independent pixels.
        const qreal ratio = screen->devicePixelRatio();
        m_window->setGeometry(
            qRound(m_physicalFrame.x() / ratio), qRound(m_physicalFrame.y() / ratio),
            qRound(m_physicalFrame.width() / ratio), qRound(m_physicalFrame.height() / ratio));
        m_window->show();
        return true;
    });
    return created && CreateContent();
}

void HostWindow::TearDown()
{
    DestroyContent();
    if (m_window) {
        m_window->detach();
        delete m_window.data();
    }
    m_content = nullptr;
}

void HostWindow::HandleDestroy()
{
    // The window is going away: release the content (and the engine) before the loop ends.
    DestroyContent();
    if (m_window) {
        m_window->detach();
        m_window->hide();
        m_window->deleteLater();
        m_window = nullptr;
    }
    if (m_quitWhenClosed)
        QCoreApplication::quit();
}

void HostWindow::SetContent(QWidget *content)
{
    m_content = content;
    m_window->layout()->addWidget(content);
    content->show();
    content->setFocus();
}

bool HostWindow::HandleEvent(QEvent *event)
{
    if (event->type() == QEvent::WindowActivate && m_content)
        m_content->setFocus();
    // Size changes are followed by the layout, which keeps the content over the whole window.
    return false;
}

EngineWindow::EngineWindow(const engine::EngineProject &project)
    : m_project(project)
{}

EngineWindow::~EngineWindow()
{
    TearDown();
}

bool EngineWindow::CreateContent()
{
    HostWindow::CreateContent();
    m_controller = std::make_unique<engine::ViewController>(physicalFrame().width(),
                                                            physicalFrame().height(), m_project);
    if (!m_controller->engine() || !m_controller->view())
        return false;
    RegisterAllPlugins(m_controller->engine());
    SetContent(static_cast<QWidget *>(VelmoViewGetNativeWindow(m_controller->view())));
    return true;
}

void EngineWindow::DestroyContent()
{
    m_controller = nullptr;
    HostWindow::DestroyContent();
}

} // namespace velmo::runner
