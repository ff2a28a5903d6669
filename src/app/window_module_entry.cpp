// The window module's entry: the window side on top of the windowed runner.
#include "app/window_module.hpp"
#include "app/window_runner.hpp"

namespace cb::app {
namespace {

// Holds the window between the calls: openWindow has to succeed before run, which returns 1
// without one.
class ModuleWindowSide final : public WindowSide {
public:
    bool openWindow(const Options& shown, std::string& error) override {
        window_ = openGameWindow(shown, error);
        return window_ != nullptr;
    }
    // The app:: is needed: a bare openSound would find this method and call itself.
    std::unique_ptr<AudioOutput> openSound(const SettingsValues& settings) override { return app::openSound(settings); }
    int run(Engine& engine, const Options& options, const WindowRun& run) override {
        if (!window_) return 1;
        return runWindowed(engine, options, *window_, run);
    }

private:
    std::unique_ptr<Window> window_;
};

}  // namespace
}  // namespace cb::app

// C linkage keeps the name unmangled so that dlsym finds it; the caller owns the object returned.
extern "C" __attribute__((visibility("default"))) cb::app::WindowSide* cellblock_window_side(int version) {
    if (version != cb::app::kWindowSideVersion) return nullptr;
    return new cb::app::ModuleWindowSide();
}
