// The settings file: what is saved comes back after a restart; a damaged file, one of another
// version or one with a value out of range gives the defaults and one warning naming it, and
// the progress beside it is not touched.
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
