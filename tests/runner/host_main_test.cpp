// The host's entry over a recording platform: which steps run, in which order, with which values.

#include "common/host_platform.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace velmo::runner;

namespace {

struct ProcessEnded
{
    int code;
};

class RecordingPlatform final : public HostPlatform
{
public:
    InstanceGuard guard = InstanceGuard::Acquired;
    HostWindowHandle existing = 0;
    bool windowOpens = true;
    std::vector<std::string> arguments;
    std::vector<std::string> log;
    std::vector<std::string> projectArguments;
    std::string projectAssets;

    void AttachConsole() override { log.push_back("console"); }
    InstanceGuard AcquireSingleInstance() override
    {
        log.push_back("guard");
        return guard;
    }
    void ReleaseSingleInstance() override { log.push_back("release"); }
    HostWindowHandle FindExistingWindow() override
    {
        log.push_back("find");
        return existing;
    }
    void ActivateExistingWindow(HostWindowHandle) override { log.push_back("activate"); }
    void ShowAlreadyRunningMessage(HostWindowHandle window) override
    {
        log.push_back(window ? "message:open" : "message:starting");
    }
    void InitializeCom() override { log.push_back("com"); }
    void UninitializeCom() override { log.push_back("uncom"); }
    std::vector<std::string> CommandLineArgumentsUtf8() override { return arguments; }
    bool OpenWindow(const velmo::engine::EngineProject &project, const std::string &title,
                    Point origin, Size size) override
    {
        projectArguments = project.entrypointArguments();
        projectAssets = project.assetsPath();
        log.push_back("open:" + title + ":" + std::to_string(origin.x) + "," +
                      std::to_string(origin.y) + ":" + std::to_string(size.width) + "x" +
                      std::to_string(size.height));
        return windowOpens;
    }
    void SetQuitWhenClosed(bool quit) override
    {
        log.push_back(quit ? "quit-when-closed" : "stay");
    }
    void DestroyWindow() override { log.push_back("destroy"); }
    void RunMessageLoop() override { log.push_back("loop"); }
    [[noreturn]] void EndProcess(int exitCode) override
    {
        log.push_back("end:" + std::to_string(exitCode));
        throw ProcessEnded{exitCode};
    }
};

} // namespace

TEST(HostEntry, FirstCopyOpensTheWindowAndEndsAfterTheLoop)
{
    RecordingPlatform platform;
    platform.arguments = {"a", "b c"};
    try {
        RunHost(platform);
        FAIL() << "a normal run ends the process from inside";
    } catch (const ProcessEnded &ended) {
        EXPECT_EQ(ended.code, 0);
    }
    EXPECT_EQ(platform.log, (std::vector<std::string>{
                                "console", "guard", "com", "open:Velmorakinto:10,10:1280x720",
                                "quit-when-closed", "loop", "uncom", "end:0"}));
    EXPECT_EQ(platform.projectArguments, (std::vector<std::string>{"a", "b c"}));
    EXPECT_EQ(platform.projectAssets, "data");
}

TEST(HostEntry, SecondCopyActivatesTheRunningWindowOrSaysItIsStarting)
{
    RecordingPlatform withWindow;
    withWindow.guard = HostPlatform::InstanceGuard::AlreadyRunning;
    withWindow.existing = 42;
    EXPECT_EQ(RunHost(withWindow), 0);
    EXPECT_EQ(withWindow.log, (std::vector<std::string>{"console", "guard", "find", "activate",
                                                        "message:open", "release"}));

    RecordingPlatform starting;
    starting.guard = HostPlatform::InstanceGuard::AlreadyRunning;
    EXPECT_EQ(RunHost(starting), 0);
    EXPECT_EQ(starting.log, (std::vector<std::string>{"console", "guard", "find",
                                                      "message:starting", "release"}));
}

TEST(HostEntry, WindowFailureEndsWithOneAndAMissingGuardIsNoObstacle)
{
    RecordingPlatform failing;
    failing.guard = HostPlatform::InstanceGuard::Unavailable;
    failing.windowOpens = false;
    EXPECT_EQ(RunHost(failing), 1);
    EXPECT_EQ(failing.log,
              (std::vector<std::string>{"console", "guard", "com",
                                        "open:Velmorakinto:10,10:1280x720", "release", "destroy"}));
}
