#pragma once
// Application services: quitting, opening links, the platform and the data folders.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/engine.hpp"

namespace cb {

// Starts a program with these arguments (argv[0] is looked up in PATH), never through a shell.
// Returns false when it could not be started.
using LinkLauncher = std::function<bool(const std::vector<std::string>& argv)>;

// The desktop launcher: posix_spawnp of argv, the child reaped in the background.
bool spawnProgram(const std::vector<std::string>& argv);

// True for http:// and https:// addresses with a host and no blanks or control characters.
bool isOpenableLink(std::string_view url);

// `relative` joined to `folder`, or nothing when it is absolute or would climb out of the folder.
std::optional<std::filesystem::path> pathInside(const std::filesystem::path& folder, std::string_view relative);

class Application : public Service {
public:
    // With no launcher links are only recorded (headless runs must not start a browser).
    explicit Application(Engine& engine, LinkLauncher launcher = {});

    void quit();
    // Opens an http or https link in the user's browser; anything else is refused with a log line.
    bool openLink(std::string_view url);
    void setLauncher(LinkLauncher launcher) { launcher_ = std::move(launcher); }
    // Every link that passed the check, in order, whether or not a launcher ran.
    const std::vector<std::string>& openedLinks() const { return opened_; }

    Platform platform() const { return engine_->config().platform; }
    bool isPhone() const { return platform() == Platform::Phone; }
    // The installed assets/ folder (read only) and the per-user folder (progress, log, analytics).
    const std::filesystem::path& dataDir() const { return engine_->config().dataDir; }
    const std::filesystem::path& userDataDir() const { return engine_->config().userDataDir; }

private:
    Engine* engine_;
    LinkLauncher launcher_;
    std::vector<std::string> opened_;
};

}  // namespace cb
