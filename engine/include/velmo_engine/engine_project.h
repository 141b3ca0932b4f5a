#pragma once

// Host-side wrappers over the engine's C interface. Toolkit-free: the Windows host includes them.

#include "velmo_engine/velmo_engine.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace velmo::engine {

// The engine project: the asset folder with the engine's assets, its ICU data file and the
// application library, plus the entry-point arguments handed to the application.
class EngineProject
{
public:
    explicit EngineProject(std::string assetsPath)
        : m_assetsPath(std::move(assetsPath))
        , m_icuDataPath(m_assetsPath + "/icudtl.dat")
        , m_aotLibraryPath(m_assetsPath + "/" + defaultAppLibraryName())
    {}

    const std::string &assetsPath() const { return m_assetsPath; }
    const std::string &icuDataPath() const { return m_icuDataPath; }
    const std::string &aotLibraryPath() const { return m_aotLibraryPath; }
    const std::vector<std::string> &entrypointArguments() const { return m_arguments; }
    void setEntrypointArguments(std::vector<std::string> arguments)
    {
        m_arguments = std::move(arguments);
    }

    static const char *defaultAppLibraryName()
    {
#if defined(_WIN32)
        return "app.dll";
#elif defined(__APPLE__)
        return "libapp.dylib";
#else
        return "libapp.so";
#endif
    }

private:
    std::string m_assetsPath;
    std::string m_icuDataPath;
    std::string m_aotLibraryPath;
    std::vector<std::string> m_arguments;
};

// Owns one view controller; releasing it shuts down the engine and its view.
class ViewController
{
public:
    ViewController(int width, int height, const EngineProject &project)
    {
        std::vector<const char *> argv;
        argv.reserve(project.entrypointArguments().size());
        for (const std::string &argument : project.entrypointArguments())
            argv.push_back(argument.c_str());
        VelmoEngineProperties properties{};
        properties.structSize = sizeof(properties);
        properties.assetsPath = project.assetsPath().c_str();
        properties.icuDataPath = project.icuDataPath().c_str();
        properties.aotLibraryPath = project.aotLibraryPath().c_str();
        properties.entrypointArgc = static_cast<int>(argv.size());
        properties.entrypointArgv = argv.empty() ? nullptr : argv.data();
        m_controller = VelmoViewControllerCreate(width, height, &properties);
    }
    ~ViewController()
    {
        if (m_controller)
            VelmoViewControllerDestroy(m_controller);
    }
    ViewController(const ViewController &) = delete;
    ViewController &operator=(const ViewController &) = delete;

    VelmoEngineRef engine() const
    {
        return m_controller ? VelmoViewControllerGetEngine(m_controller) : nullptr;
    }
    VelmoViewRef view() const
    {
        return m_controller ? VelmoViewControllerGetView(m_controller) : nullptr;
    }

private:
    VelmoViewControllerRef m_controller = nullptr;
};

} // namespace velmo::engine
