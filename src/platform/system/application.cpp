/*
 * Checks links and relative paths by their text alone, and starts programs straight from an
 * argument list. openLink validates an address, records it, then hands it to the launcher. Without
 * a launcher it still reports success; a launcher that returns false makes it fail, though the
 * link stays recorded.
 */
#include "platform/system/application.hpp"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <thread>

extern char** environ;

namespace cb {

namespace {
// Log lines must stay one line whatever a link holds.
std::string printable(std::string_view text) {
    std::string out(text.substr(0, 200));
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
    return out;
}

// Only text is lowered, so prefix must be given in lower case. tolower needs the unsigned char
// cast because negative values other than EOF are undefined for it.
bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t k = 0; k < prefix.size(); ++k)
        if (std::tolower(static_cast<unsigned char>(text[k])) != prefix[k]) return false;
    return true;
}
}  // namespace

bool isOpenableLink(std::string_view url) {
    std::size_t rest = 0;
    if (startsWithNoCase(url, "https://"))
        rest = 8;
    else if (startsWithNoCase(url, "http://"))
        rest = 7;
    else
        return false;
    if (rest >= url.size() || url[rest] == '/') return false;  // no host
    return std::none_of(url.begin(), url.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u <= 0x20 || u == 0x7f;
    });
}

std::optional<std::filesystem::path> pathInside(const std::filesystem::path& folder, std::string_view relative) {
    const std::filesystem::path rel(relative);
    if (relative.empty() || rel.is_absolute() || rel.has_root_name()) return std::nullopt;
    // Normalizing first folds inner dots: "a/../b" becomes "b" and passes, while "a/../../b"
    // becomes "../b" and is refused by its first element.
    const auto normal = rel.lexically_normal();
    if (!normal.empty() && *normal.begin() == "..") return std::nullopt;
    return folder / normal;
}

bool spawnProgram(const std::vector<std::string>& argv) {
    if (argv.empty()) return false;
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    // The pointers borrow argv's strings, which stay alive through the spawn call. The list must
    // end with a null pointer.
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) return false;
    // A waiting thread that cannot start does not change the result, since the program is already
    // running.
    try {
        std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();  // no zombie left behind
    } catch (const std::exception&) {
    }
    return true;
}

Application::Application(Engine& engine, LinkLauncher launcher) : engine_(&engine), launcher_(std::move(launcher)) {}

void Application::quit() {
    log::info("application: quit");
    engine_->requestQuit();
}

bool Application::openLink(std::string_view url) {
    // A link starting with '-' would read as an option to the launcher.
    if (!isOpenableLink(url)) {
        log::warningf("application: refused to open \"{}\": only http and https links are opened", printable(url));
        return false;
    }
    opened_.emplace_back(url);
    log::infof("application: opening {}", printable(url));
    if (!launcher_) return true;
    if (!launcher_({"xdg-open", std::string(url)})) {
        log::errorf("application: could not start xdg-open for {}", printable(url));
        return false;
    }
    return true;
}

}  // namespace cb
