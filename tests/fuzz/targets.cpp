#include "fuzz/targets.hpp"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <glm/vector_relational.hpp>

#include "app/replay.hpp"
#include "app/scenario_script.hpp"
#include "platform/core/log.hpp"
#include "platform/core/prefs.hpp"
#include "platform/render/texture.hpp"
#include "platform/sdk/ad_mediation.hpp"
#include "platform/system/settings.hpp"

namespace cbfuzz {

namespace fs = std::filesystem;
namespace sc = cb::app::scenario;

namespace {

fs::path& scratch() {
    static fs::path dir;
    return dir;
}

// The file readers need a folder; each input starts from an empty one.
fs::path freshFolder() {
    std::error_code ec;
    fs::remove_all(scratch(), ec);
    fs::create_directories(scratch(), ec);
    return scratch();
}

void writeFile(const fs::path& p, const std::uint8_t* data, std::size_t size) {
    std::ofstream(p, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

// A broken rule is a finding: abort so libFuzzer keeps the input and the replay test goes red.
void require(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "fuzz: %s\n", what);
    std::abort();
}

bool logged(std::string_view part) {
    for (const auto& l : cb::Logger::instance().lines())
        if (l.text.find(part) != std::string::npos) return true;
    return false;
}

// Every line through the tokenizer, and every token through each reader a command may use.
int scenario(const std::uint8_t* data, std::size_t size) {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    for (std::string line; std::getline(in, line);) {
        std::string error;
        const auto tokens = sc::tokenize(line, error);
        if (!tokens) {
            require(!error.empty(), "a refused line without a reason");
            continue;
        }
        for (const sc::Token& t : *tokens) {
            std::string e;
            if (auto n = sc::parseNumber(t.text, e)) {
                (void)sc::rangeError(cb::ValueKind::Int, *n);
                (void)sc::rangeError(cb::ValueKind::Float, *n);
            }
            e.clear();
            (void)sc::parseVectorValue(t.text, e);
            e.clear();
            (void)sc::unquote(t.text);
            (void)sc::startsWithTarget(t);
            if (auto p = sc::parsePath(t.text, e)) (void)p->steps.size();
        }
    }
    return 0;
}

// The bytes as the store file: open it, read and write a key, close; then open it again, and a
// write that was not reported as lost must be there.
int prefs(const std::uint8_t* data, std::size_t size) {
    const fs::path dir = freshFolder();
    writeFile(dir / "prefs.db", data, size);
    cb::Logger::instance().clearCapture();
    {
        auto p = cb::Prefs::open(dir);
        (void)p->getInt("LevelLock");
        (void)p->getText("GameId");
        p->setInt("LevelLock", 7);
        p->setText("GameId", "CellblockRun_");
    }
    const bool unsaved = logged("will not be saved") || logged("could not save") || logged("this session only");
    auto again = cb::Prefs::open(dir);
    if (!unsaved) {
        require(again->getInt("LevelLock") == 7, "a write that was not reported lost is gone");
        require(again->getText("GameId") == "CellblockRun_", "a text that was not reported lost is gone");
    }
    cb::Logger::instance().clearCapture();
    return 0;
}

// A picture's bytes as the start-up screen gets them: the size check, then the decoder.
int picture(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    const auto header = cb::Texture::headerSize(bytes);
    const std::string refused = cb::Texture::sizeRefusal(bytes);
    cb::Texture t("fuzz");
    t.fill(2, 2, {1.0f, 0.0f, 0.0f, 1.0f});
    const bool ok = t.decode(bytes);
    if (ok) {
        require(header && refused.empty(), "a picture decoded past its header's checks");
        require(t.pixels().size() == static_cast<std::size_t>(t.width()) * t.height() * 4, "pixels do not match the size");
    } else {
        require(t.width() == 2 && t.pixels().size() == 16, "a failed decode changed the old pixels");
    }
    cb::Logger::instance().clearCapture();
    return 0;
}

int ads(const std::uint8_t* data, std::size_t size) {
    std::string error;
    const cb::AdSettings s = cb::AdSettings::parse(std::string_view(reinterpret_cast<const char*>(data), size), error);
    for (const auto& [index, placement] : s.placements) require(index >= 0, "a negative placement index");
    (void)s.fallback;
    return 0;
}

// The file as the game reads it; whatever was taken must save and read back the same.
int settings(const std::uint8_t* data, std::size_t size) {
    const fs::path dir = freshFolder();
    writeFile(dir / "settings.json", data, size);
    cb::Logger::instance().clearCapture();
    const cb::SettingsValues v = cb::loadSettings(dir);
    require(v.masterVolume >= 0.0f && v.masterVolume <= 1.0f && v.effectsVolume >= 0.0f && v.effectsVolume <= 1.0f,
            "a volume outside 0 to 1 was taken");
    require(glm::all(glm::greaterThanEqual(v.windowSize, cb::kMinWindowSize)) &&
                glm::all(glm::lessThanEqual(v.windowSize, cb::kMaxWindowSize)),
            "a window size out of range was taken");
    require(cb::saveSettings(dir, v), "the settings taken could not be saved");
    const cb::SettingsValues back = cb::loadSettings(dir);
    require(back.music == v.music && back.fullscreen == v.fullscreen && back.vsync == v.vsync && back.windowSize == v.windowSize,
            "saved settings read back differently");
    cb::Logger::instance().clearCapture();
    return 0;
}

// The bytes as a replay file: a refusal is one short line of plain text; a replay taken keeps
// within the limits, and its inputs come back one by one, in frame order, up to its end.
int replays(const std::uint8_t* data, std::size_t size) {
    namespace app = cb::app;
    app::Replay r;
    const std::string error = app::parseReplay(std::string(reinterpret_cast<const char*>(data), size), r);
    if (!error.empty()) {
        require(error.starts_with("line ") && error.size() < 400, "a refusal that does not name its line or runs long");
        for (unsigned char c : error) require(c >= 0x20 && c < 0x7f, "a refusal that echoes a control or non-ASCII byte");
        return 0;
    }
    require(r.end <= app::kReplayMaxFrames + 1, "a run past the longest a replay holds");
    require(r.intPrefs.size() + r.textPrefs.size() <= app::kReplayMaxPrefs, "more prefs than a replay holds");
    require(r.firstDt >= 1e-6 && r.firstDt <= 1.0, "a first frame's duration out of range");
    require(r.cut.empty() || r.cut.starts_with("line "), "a cut replay that does not say where");
    app::ReplayInputs inputs(r);
    std::uint64_t last = 0;
    std::size_t count = 0;
    while (const auto frame = inputs.nextFrame()) {
        const app::ReplayInput* in = inputs.next(*frame);
        require(in && in->frame == *frame, "an input not given at its own frame");
        require(*frame >= last && (r.cut.empty() ? *frame <= r.end : *frame < r.end), "an input out of frame order or past the end");
        require(count > 0 || in->kind == app::ReplayInput::Kind::Dt, "a first input that is not a frame's duration");
        require(in->target.size() <= app::kReplayMaxLine, "a name longer than a line");
        last = *frame;
        ++count;
    }
    require(count > 0, "a replay taken without a frame's duration");
    return 0;
}

constexpr Target kTargets[] = {
    {"scenario", scenario}, {"prefs", prefs},   {"picture", picture},
    {"ads", ads},           {"settings", settings}, {"replays", replays},
};

}  // namespace

void setUp() {
    cb::Logger::instance().setEcho(false);
    // A memory-backed folder where there is one: the store syncs every write.
    const fs::path base = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    scratch() = base / ("cb-fuzz-" + std::to_string(::getpid()));
    std::atexit([] {
        std::error_code ec;
        fs::remove_all(scratch(), ec);
    });
}

std::span<const Target> targets() { return kTargets; }

Entry find(std::string_view name) {
    for (const Target& t : kTargets)
        if (t.name == name) return t.run;
    return nullptr;
}

}  // namespace cbfuzz
