// The settings file: what is saved comes back after a restart; a damaged file, one of another
// version or one with a value out of range gives the defaults and one warning naming it, and
// the progress beside it is not touched.
#include <signal.h>
#include <sys/resource.h>

#include <fstream>

#include <gtest/gtest.h>

#include "platform/core/log.hpp"
#include "platform/core/prefs.hpp"
#include "platform/system/settings.hpp"
#include "support/temp_dir.hpp"

namespace settingstest {

namespace fs = std::filesystem;

struct SettingsTest : ::testing::Test {
    SettingsTest() {
        cb::Logger::instance().setEcho(false);
        cb::Logger::instance().clearCapture();
    }
    void write(const std::string& text) { std::ofstream(dir.path / "settings.json", std::ios::binary) << text; }
    static std::vector<std::string> warnings() {
        std::vector<std::string> out;
        for (auto& l : cb::Logger::instance().lines())
            if (l.level == cb::LogLevel::Warning) out.push_back(l.text);
        return out;
    }
    cbtest::TempDir dir{"cb-settings"};
};

TEST_F(SettingsTest, SavedSettingsComeBackAfterARestart) {
    EXPECT_EQ(cb::loadSettings(dir.path), cb::SettingsValues{}) << "no file: the defaults, quietly";
    cb::SettingsValues v;
    v.masterVolume = 0.3f;
    v.effectsVolume = 0.0f;
    v.music = false;
    v.fullscreen = true;
    v.windowSize = {1600, 900};
    v.vsync = false;
    v.shadows = cb::ShadowMode::Blobs;
    {
        cb::Settings s(dir.path, {});
        int applied = 0;
        s.onChange([&](const cb::SettingsValues& got) {
            EXPECT_EQ(got, v);
            ++applied;
        });
        s.change(v);
        s.change(v);  // the same again: neither applied nor written twice
        EXPECT_EQ(applied, 1);
    }
    EXPECT_EQ(cb::loadSettings(dir.path), v);
    EXPECT_TRUE(warnings().empty());
    EXPECT_FALSE(fs::exists(dir.path / "settings.json.tmp"));
}

TEST_F(SettingsTest, DamagedOrForeignFilesGiveTheDefaultsAndOneWarning) {
    // Progress lives elsewhere and must come through whatever the settings file holds.
    {
        auto prefs = cb::Prefs::open(dir.path);
        prefs->setInt("CurrentLevel", 7);
    }
    const char* cases[] = {
        "{\"version\": 1, \"masterVolume\": 0.5",                      // cut short
        "",                                                            // empty
        "[1, 2, 3]",                                                   // not an object
        "{\"masterVolume\": 0.5}",                                     // no version
        "{\"version\": 2, \"masterVolume\": 0.5}",                     // a newer game's
        "{\"version\": 1, \"masterVolume\": 1.5}",                     // out of range
        "{\"version\": 1, \"effectsVolume\": \"loud\"}",               // wrong kind
        "{\"version\": 1, \"music\": 1}",                              // a number for a flag
        "{\"version\": 1, \"windowSize\": [10, 10]}",                  // too small
        "{\"version\": 1, \"windowSize\": [1280]}",                    // half a size
        "{\"version\": 4294967297}",                                   // 1 only once cut to 32 bits
        "{\"version\": 1, \"windowSize\": [4294968576, 720]}",         // 1280 only once cut to 32 bits
        "{\"version\": 1, \"shadows\": \"soft\"}",                     // no such shadows
        "{\"version\": 1, \"shadows\": true}",                         // a flag for a mode
        "\x89PNG\r\n\x1a\n",                                           // some other file
    };
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        cb::Logger::instance().clearCapture();
        write(text);
        EXPECT_EQ(cb::loadSettings(dir.path), cb::SettingsValues{});
        const auto w = warnings();
        ASSERT_EQ(w.size(), 1u);
        EXPECT_NE(w[0].find((dir.path / "settings.json").string()), std::string::npos) << w[0];
        EXPECT_NE(w[0].find("default"), std::string::npos) << w[0];
    }
    fs::remove(dir.path / "settings.json");
    fs::create_directory(dir.path / "settings.json");
    cb::Logger::instance().clearCapture();
    EXPECT_EQ(cb::loadSettings(dir.path), cb::SettingsValues{});
    EXPECT_EQ(warnings().size(), 1u) << "a folder in the file's place";
    EXPECT_FALSE(cb::saveSettings(dir.path, {})) << "cannot replace a folder: reported, not claimed done";
    EXPECT_EQ(cb::Prefs::open(dir.path)->getInt("CurrentLevel"), 7);
}

// Every value is bounded, and the warning names what was wrong in the player's words.
TEST_F(SettingsTest, SizesDepthsAndVersionsPastTheLimitsAreRefusedWithTheirReason) {
    const std::string padded = "{\"version\": 1, \"note\": \"" + std::string(100 << 10, 'x') + "\"}";
    const std::string deep = "{\"version\": 1, \"note\": " + std::string(20, '[') + std::string(20, ']') + "}";
    const std::pair<std::string, std::string> cases[] = {
        {padded, "larger than 65536 bytes"},
        {deep, "nested deeper than 8 levels"},
        {R"({"version": 1, "windowSize": [16384, 16384]})", "windowSize is out of range"},
        {R"({"version": 1, "windowSize": [7681, 720]})", "windowSize is out of range"},
        {R"({"version": 1.0})", "version 1.0, this game reads 1"},
        {R"({"version": "1"})", "version is string, not a number, this game reads 1"},
    };
    for (const auto& [text, reason] : cases) {
        SCOPED_TRACE(text.substr(0, 60));
        cb::Logger::instance().clearCapture();
        write(text);
        EXPECT_EQ(cb::loadSettings(dir.path), cb::SettingsValues{});
        const auto w = warnings();
        ASSERT_EQ(w.size(), 1u);
        EXPECT_NE(w[0].find("(" + reason + ")"), std::string::npos) << w[0];
        EXPECT_LT(w[0].size(), 300u) << "the file's text is not echoed";
    }
    write(R"({"version": 1, "windowSize": [7680, 4320]})");
    EXPECT_EQ(cb::loadSettings(dir.path).windowSize, glm::ivec2(7680, 4320)) << "the largest window that is allowed";
}

// A write that fails part way (here the file-size limit, as a full disk would) keeps the old
// settings whole, and leaves no temporary file behind.
TEST_F(SettingsTest, AFailedWriteKeepsTheOldSettings) {
    cb::SettingsValues old;
    old.masterVolume = 0.3f;
    ASSERT_TRUE(cb::saveSettings(dir.path, old));
    cb::SettingsValues changed = old;
    changed.music = false;
    rlimit was{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &was), 0);
    const auto oldHandler = ::signal(SIGXFSZ, SIG_IGN);
    const rlimit small{64, was.rlim_max};  // less than the file needs
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool saved = cb::saveSettings(dir.path, changed);
    ::setrlimit(RLIMIT_FSIZE, &was);
    ::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(saved);
    EXPECT_EQ(cb::loadSettings(dir.path), old);
    ASSERT_EQ(warnings().size(), 1u);
    EXPECT_NE(warnings()[0].find("the change lasts until the game closes"), std::string::npos) << warnings()[0];
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir.path)) names.push_back(e.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"settings.json"});
}

// Links left at the names a save uses are replaced or passed by, never written through, and a
// file the player made read-only is kept as it is.
TEST_F(SettingsTest, ASaveNeverWritesThroughALinkAndKeepsAReadOnlyFile) {
    const fs::path victim = dir.path / "victim", other = dir.path / "other";
    std::ofstream(victim) << "victim";
    std::ofstream(other) << "other";
    fs::create_symlink(victim, dir.path / "settings.json");
    fs::create_symlink(other, dir.path / "settings.json.tmp");  // the name an older game used
    cb::SettingsValues v;
    v.vsync = false;
    ASSERT_TRUE(cb::saveSettings(dir.path, v));
    auto text = [](const fs::path& p) {
        std::ifstream in(p);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    EXPECT_EQ(text(victim), "victim");
    EXPECT_EQ(text(other), "other");
    EXPECT_EQ(fs::symlink_status(dir.path / "settings.json").type(), fs::file_type::regular);
    EXPECT_EQ(cb::loadSettings(dir.path), v);

    fs::permissions(dir.path / "settings.json", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const std::string before = text(dir.path / "settings.json");
    cb::Logger::instance().clearCapture();
    EXPECT_FALSE(cb::saveSettings(dir.path, {}));
    EXPECT_EQ(text(dir.path / "settings.json"), before);
    ASSERT_EQ(warnings().size(), 1u);
    EXPECT_NE(warnings()[0].find("is read-only, so it is kept as it is"), std::string::npos) << warnings()[0];
}

// The menu offers only window sizes the display can show; a stored size too large for it is
// brought down on start, for the session only.
TEST_F(SettingsTest, OnlyWindowSizesThatFitTheDisplayAreOfferedOrKept) {
    using Sizes = std::vector<glm::ivec2>;
    EXPECT_EQ(cb::windowSizesFitting({0, 0}), Sizes(std::begin(cb::kWindowSizes), std::end(cb::kWindowSizes)));
    EXPECT_EQ(cb::windowSizesFitting({1366, 768}), (Sizes{{960, 540}, {1280, 720}}));
    EXPECT_EQ(cb::windowSizesFitting({1920, 1080}).back(), glm::ivec2(1920, 1080));
    EXPECT_EQ(cb::windowSizesFitting({800, 600}), (Sizes{{800, 600}})) << "none fits: the display's own room";
    EXPECT_EQ(cb::fitWindowSize({1600, 900}, {1600, 900}), glm::ivec2(1600, 900));
    EXPECT_EQ(cb::fitWindowSize({1920, 1080}, {1600, 870}), glm::ivec2(1280, 720));

    cb::SettingsValues stored;
    stored.windowSize = {1920, 1080};
    ASSERT_TRUE(cb::saveSettings(dir.path, stored));
    cb::Settings s(dir.path, cb::loadSettings(dir.path));
    s.fitDisplay({1366, 738});
    EXPECT_EQ(s.values().windowSize, glm::ivec2(1280, 720));
    EXPECT_EQ(cb::loadSettings(dir.path).windowSize, glm::ivec2(1920, 1080)) << "kept for a larger display";
}

TEST_F(SettingsTest, AGoodFileMayLeaveValuesOutAndKeepsTheRestDefault) {
    write("{\"version\": 1, \"music\": false}");
    cb::SettingsValues want;
    want.music = false;
    EXPECT_EQ(cb::loadSettings(dir.path), want);
    EXPECT_TRUE(warnings().empty());
}

TEST_F(SettingsTest, ShadowsAreReadByNameAndABadOneIsNamedInTheWarning) {
    for (auto [text, mode] : {std::pair{"off", cb::ShadowMode::Off}, {"blobs", cb::ShadowMode::Blobs}, {"baked", cb::ShadowMode::Baked}}) {
        write(std::string("{\"version\": 1, \"shadows\": \"") + text + "\"}");
        EXPECT_EQ(cb::loadSettings(dir.path).shadows, mode) << text;
    }
    EXPECT_TRUE(warnings().empty());
    write("{\"version\": 1, \"shadows\": \"Baked\"}");
    EXPECT_EQ(cb::loadSettings(dir.path), cb::SettingsValues{});
    const auto w = warnings();
    ASSERT_EQ(w.size(), 1u);
    EXPECT_NE(w[0].find("shadows is \"Baked\", not \"off\", \"blobs\" or \"baked\""), std::string::npos) << w[0];
}

}  // namespace settingstest
