#include "engine.h"

#include <QDir>
#include <QLoggingCategory>
#include <QTimer>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcEngine, "engine")

namespace velmo::engine {

EngineView::EngineView(QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    setFocusPolicy(Qt::StrongFocus);
}

void EngineView::setRoot(QWidget *root)
{
    if (m_root)
        m_root->deleteLater();
    m_root = root;
    if (root) {
        layout()->addWidget(root);
        root->show();
        root->setFocus();
    }
}

Engine::Engine(QString assetsDir, QString appLibraryPath, QStringList arguments, EngineView *view)
    : m_assetsDir(std::move(assetsDir))
    , m_appLibraryPath(std::move(appLibraryPath))
    , m_arguments(std::move(arguments))
    , m_view(view)
{}

Engine::~Engine()
{
    // The application's last writes, before anything it uses goes away.
    while (!m_shutdownHooks.empty()) {
        std::function<void()> hook = std::move(m_shutdownHooks.back());
        m_shutdownHooks.pop_back();
        try {
            hook();
        } catch (const std::exception &error) {
            qCWarning(lcEngine).noquote() << "shutdown hook failed:" << error.what();
        } catch (...) {
            qCWarning(lcEngine).noquote() << "shutdown hook failed";
        }
    }
    *m_alive = false;
    // The library stays mapped: objects it created may still be queued for deletion.
}

bool Engine::load(QString *error)
{
    m_library.setFileName(m_appLibraryPath);
    if (!m_library.load()) {
        *error = m_library.errorString();
        return false;
    }
    m_entry = reinterpret_cast<VelmoAppEntry>(m_library.resolve(VELMO_APP_ENTRY_SYMBOL));
    if (!m_entry) {
        *error = QStringLiteral("the application library has no entry %1")
                     .arg(QLatin1String(VELMO_APP_ENTRY_SYMBOL));
        return false;
    }
    return true;
}

void Engine::scheduleRun()
{
    std::weak_ptr<bool> alive = m_alive;
    QTimer::singleShot(0, [this, alive] {
        if (alive.expired() || !m_entry)
            return;
        m_context = std::make_unique<AppContext>(*this);
        qCDebug(lcEngine) << "running application entry with" << m_arguments.size() << "arguments";
        m_entry(m_context.get());
    });
}

PluginRegistrar *Engine::registrar(const QString &pluginName)
{
    auto &slot = m_registrars[pluginName];
    if (!slot)
        slot = std::make_unique<PluginRegistrar>(pluginName, &m_messenger, m_view);
    return slot.get();
}

const PluginRegistrar *Engine::findRegistrar(const QString &pluginName) const
{
    auto it = m_registrars.find(pluginName);
    return it == m_registrars.end() ? nullptr : it->second.get();
}

AppContext::AppContext(Engine &engine)
    : m_engine(engine)
{}

QString AppContext::assetsDir() const
{
    return m_engine.assetsDir();
}

QStringList AppContext::entrypointArguments() const
{
    return m_engine.arguments();
}

BinaryMessenger *AppContext::messenger() const
{
    return m_engine.messenger();
}

QWidget *AppContext::view() const
{
    return m_engine.view();
}

QObject *AppContext::pluginService(const QString &pluginName) const
{
    const PluginRegistrar *registrar = m_engine.findRegistrar(pluginName);
    return registrar ? registrar->service() : nullptr;
}

void AppContext::addShutdownHook(std::function<void()> hook)
{
    if (hook)
        m_engine.addShutdownHook(std::move(hook));
}

void AppContext::runApp(QWidget *root)
{
    if (EngineView *view = m_engine.view()) {
        view->setRoot(root);
        qCInfo(lcEngine).noquote() << "root view shown:" << (root ? root->objectName() : QString());
    } else {
        delete root;
    }
}

} // namespace velmo::engine
