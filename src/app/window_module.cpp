#include "app/window_module.hpp"

#include <dlfcn.h>

#include <filesystem>
#include <system_error>

namespace cb::app {

namespace {

// Empty when the program's own folder is unknown: a bare file name would make dlopen search the
// library path, and load whatever module of that name it found there.
std::filesystem::path moduleFile() {
    std::error_code ec;
    const auto exe = std::filesystem::canonical("/proc/self/exe", ec);
    if (ec || !exe.has_parent_path()) return {};
    const auto dir = exe.parent_path();
    const auto beside = dir / kWindowModuleFile;
    const auto installed = dir.parent_path() / "lib" / "cellblock-run" / kWindowModuleFile;
    if (!std::filesystem::exists(beside, ec) && std::filesystem::exists(installed, ec)) return installed;
    return beside;
}

}  // namespace

std::unique_ptr<WindowSide> loadWindowSide(std::string& error) {
    const std::filesystem::path file = moduleFile();
    if (file.empty()) {
        error = "the program's own folder is unknown, so its window module cannot be found";
        return nullptr;
    }
    void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = dlerror();
        error = why ? why : ("cannot load " + file.string());
        return nullptr;
    }
    auto entry = reinterpret_cast<WindowSideEntry>(dlsym(handle, kWindowSideEntry));
    if (!entry) {
        error = file.string() + ": not a window module of this game (no " + kWindowSideEntry + ")";
        dlclose(handle);
        return nullptr;
    }
    std::unique_ptr<WindowSide> side(entry(kWindowSideVersion));
    if (!side) {
        error = file.string() + ": a window module of another build";
        dlclose(handle);
        return nullptr;
    }
    return side;  // the handle is kept open on purpose
}

}  // namespace cb::app
