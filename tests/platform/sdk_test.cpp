/*
 * Drives an in-memory ad facade, its settings parser and an event log, and judges them by the
 * calls they record, the notices they deliver and the files they leave. Ad calls go through one
 * engine service, and what they cause reaches subscribers only when a frame runs. The settings
 * cases feed text to the parser and compare the result with the built-in defaults. The event log
 * cases work in a temporary folder and count error lines in the one shared logger, so its capture
 * is cleared before what is to be counted.
 */
#include <signal.h>
#include <sys/resource.h>

#include <fstream>
#include <functional>
#include <regex>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/engine_fixture.hpp"
#include "platform/sdk/ad_mediation.hpp"
#include "platform/sdk/analytics.hpp"

#include "support/temp_dir.hpp"

namespace fs = std::filesystem;

namespace {

using cbtest::TempDir;

// A file that cannot be opened gives an empty list, so callers check the count before they index.
// The line ends are dropped.
std::vector<std::string> readLines(const fs::path& p) {
    std::ifstream in(p);
    std::vector<std::string> out;
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

// ---------------------------------------------------------------- ads

struct AdsTest : cbtest::EngineFixture {
    // The engine belongs to the base fixture, so it is already built when this reference is bound.
    cb::AdMediationSdk& ads = engine.service<cb::AdMediationSdk>();
    cb::SceneObject* panel = nullptr;
    AdsTest() {
        // The lambda has run by the time start returns, so the tests can use panel at once.
        start([this](cb::Scene& s) { panel = &s.createObject("Panel"); });
    }
    // Every operation the facade uses, once.
    std::vector<std::function<void()>> everyCall() {
        // The lambdas use members only, through this, so they stay valid after the function
        // returns, and panel is read when a call is made. The order counts: RecordsEveryCallAsText
        // compares the texts one by one, and the video of placement 2 is loaded before it is
        // shown.
        return {[&] { ads.initialize(true); },         [&] { ads.loadRewardedVideo(2); },
                [&] { ads.isRewardedVideoAvailable(2); }, [&] { ads.showBanner(3); },
                [&] { ads.hideBanner(); },             [&] { ads.showInterstitial(1); },
                [&] { ads.showRewardedVideo(2); },     [&] { ads.showNativeAd(*panel, 4); },
                [&] { ads.hideNativeAd(4); },          [&] { ads.showIconAd(*panel, 5); },
                [&] { ads.destroyIconAd(*panel, 5); }, [&] { ads.rateLink(); },
                [&] { ads.moreGamesLink(); }};
    }
};

TEST_F(AdsTest, RecordsEveryCallAsText) {
    for (auto& call : everyCall()) call();
    // The list above asks with consent given; this adds the other text, so 13 calls become 14
    // records.
    ads.initialize(false);
    EXPECT_EQ(ads.calls(), (std::vector<std::string>{"init consent=true", "load-rewarded 2", "rewarded-available 2",
                                                     "show-banner 3", "hide-banner", "show-interstitial 1", "show-rewarded 2",
                                                     "show-native 4", "hide-native 4", "show-icon 5", "destroy-icon 5",
                                                     "rate-link", "more-link", "init consent=false"}));
    ads.clearCalls();
    EXPECT_TRUE(ads.calls().empty());
}

TEST_F(AdsTest, TheFailureSwitchMakesEveryCallThrowAndRecordNothing) {
    ads.setFailing(true);
    for (auto& call : everyCall()) EXPECT_THROW(call(), cb::AdSdkError);
    EXPECT_TRUE(ads.calls().empty());
    // initialize threw as well, and a call that throws must not leave the facade marked as ready.
    EXPECT_FALSE(ads.initialized());
    ads.setFailing(false);
    // The hide goes first, so the banner 3 checked below can only come from the show that follows
    // it.
    ads.hideBanner();
    ads.showBanner(3);
    EXPECT_EQ(ads.calls(), (std::vector<std::string>{"hide-banner", "show-banner 3"}));
    EXPECT_EQ(ads.bannerShowing(), 3);
}

// Hours of play must not grow the records without bound; the newest calls are always there.
TEST_F(AdsTest, TheRecordsKeepTheNewestCallsAndStayBounded) {
    cb::AnalyticsSdk analytics({});
    // At most twice kRecordKept may remain, so of 3 * kRecordKept + 7 calls at least kRecordKept +
    // 7, the oldest, must have been dropped.
    const std::size_t many = 3 * cb::AdMediationSdk::kRecordKept + 7;
    for (std::size_t k = 0; k < many; ++k) {
        ads.showBanner(static_cast<int>(k));
        analytics.logEvent("e" + std::to_string(k));
    }
    // Both records are held to the same constant. The pointers avoid copying them, which works
    // because calls() and events() hand out references.
    for (const auto* record : {&ads.calls(), &analytics.events()}) {
        EXPECT_GE(record->size(), cb::AdMediationSdk::kRecordKept);
        EXPECT_LE(record->size(), 2 * cb::AdMediationSdk::kRecordKept);
    }
    EXPECT_EQ(ads.calls().back(), "show-banner " + std::to_string(many - 1));
    // The calls are numbered from 0 to many - 1, so the entry kRecordKept places from the end must
    // carry many - kRecordKept. Together with the check of the last entry this shows that trimming
    // took from the old end.
    EXPECT_EQ(ads.calls()[ads.calls().size() - cb::AdMediationSdk::kRecordKept],
              "show-banner " + std::to_string(many - cb::AdMediationSdk::kRecordKept));
    EXPECT_EQ(analytics.events().back(), "e" + std::to_string(many - 1));
}

TEST_F(AdsTest, KeepsWhatIsShowing) {
    EXPECT_FALSE(ads.isRewardedVideoAvailable(3));
    ads.loadRewardedVideo(3);
    EXPECT_TRUE(ads.isRewardedVideoAvailable(3));
    // Loading is kept per placement: 3 being ready says nothing about 4.
    EXPECT_FALSE(ads.isRewardedVideoAvailable(4));
    ads.showRewardedVideo(3);
    EXPECT_FALSE(ads.isRewardedVideoAvailable(3));  // watched: load again for the next one
    ads.showBanner(2);
    EXPECT_EQ(ads.bannerShowing(), 2);
    ads.hideBanner();
    EXPECT_EQ(ads.bannerShowing(), std::nullopt);
    ads.showIconAd(*panel, 1);
    EXPECT_TRUE(ads.iconShowing(*panel));
    ads.destroyIconAd(*panel, 1);
    EXPECT_FALSE(ads.iconShowing(*panel));
    EXPECT_EQ(ads.rateLink(), cb::AdSettings::defaults().rateLink);
}

TEST_F(AdsTest, NoticesReachSubscribersOnTheNextFrame) {
    std::vector<cb::AdNotice> got;
    const int token = ads.subscribe([&](cb::AdNotice n) { got.push_back(n); });
    std::vector<cb::AdNotice> owned;
    // This subscription is tied to the panel instead of a token, so it must end when the panel
    // does.
    ads.subscribe([&](cb::AdNotice n) { owned.push_back(n); }, cb::Handle<cb::Entity>(panel));
    ads.initialize(true);
    ads.loadRewardedVideo(1);
    ads.showRewardedVideo(1);
    ads.showRewardedVideo(1);  // nothing loaded: no video, no reward
    EXPECT_TRUE(got.empty());  // never from inside the call
    frames(1);
    // Loading posts nothing. initialize gives one notice and the first show gives two, in the
    // order they were caused; the second show adds none, which makes three.
    EXPECT_EQ(got, (std::vector<cb::AdNotice>{cb::AdNotice::Initialized, cb::AdNotice::RewardedShown,
                                              cb::AdNotice::RewardedCompleted}));
    EXPECT_EQ(owned, got);

    // The two subscriptions end in different ways, one with its owner and one by its token. The
    // notice posted afterwards must reach neither, so both lists stay at 3.
    engine.destroy(*panel);
    frames(1);
    ads.unsubscribe(token);
    ads.post(cb::AdNotice::InterstitialClicked);
    frames(1);
    EXPECT_EQ(got.size(), 3u);
    EXPECT_EQ(owned.size(), 3u);  // its owner is gone
}

TEST(AdSettings, ReadsTheTableAndFallsBackForWhatIsDamaged) {
    std::string error;
    auto s = cb::AdSettings::parse(R"({"rateLink": "https://r", "moreGamesLink": "https://m",
        "default": {"type": "banner", "size": "standard", "corner": "top-center"},
        "placements": {"3": {"type": "interstitial", "size": "fullscreen", "corner": "center"}, "7": {"corner": "bottom-left"}}})",
                                   error);
    EXPECT_EQ(error, "");
    EXPECT_EQ(s.rateLink, "https://r");
    EXPECT_EQ(s.moreGamesLink, "https://m");
    EXPECT_EQ(s.placements.at(3), (cb::AdPlacement{cb::AdType::Interstitial, cb::AdSize::FullScreen, cb::ScreenCorner::Center}));
    // Placement 7 names only its corner; type and size come from the "default" entry of the same
    // text, whose own corner is overridden.
    EXPECT_EQ(s.placements.at(7), (cb::AdPlacement{cb::AdType::Banner, cb::AdSize::Standard, cb::ScreenCorner::BottomLeft}));
    // Placement 0 is absent from the text and keeps its built-in value, so the text is laid over
    // the built-in table and does not replace it.
    EXPECT_EQ(s.placements.at(0), cb::AdSettings::defaults().placements.at(0));

    cb::AdSettings d = cb::AdSettings::defaults();
    // In turn: cut short, a list at the top, a number for a link, an index that is no number, an
    // unknown size, and a list where the placements belong. Each must give a reason and leave link
    // and placements at their defaults.
    for (const char* damaged : {"{", "[1,2]", R"({"rateLink": 5})", R"({"placements": {"x": {}}})",
                                R"({"placements": {"2": {"size": "huge"}}})", R"({"placements": [1]})"}) {
        auto r = cb::AdSettings::parse(damaged, error);
        EXPECT_NE(error, "") << damaged;
        EXPECT_EQ(r.rateLink, d.rateLink) << damaged;
        EXPECT_EQ(r.placements, d.placements) << damaged;
    }
}

TEST(AdSettings, HostileTextIsRefusedByItsShapeAndNeverEchoedWhole) {
    auto nested = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    std::string accented = "a";
    // One byte for the "a" and two for each accented letter: 19 letters end at byte 39, so byte 40
    // is the first half of the twentieth.
    for (int k = 0; k < 30; ++k) accented += "\xc3\xa9";  // the 40-byte cut falls inside a character
    struct Case {
        std::string text;
        std::string error;  // a part of it; empty: accepted
    };
    // The outer object counts as a level, so 15 brackets inside it make 16 and pass, while 16 make
    // 17 and fail. The 20000 deep case is about 40000 bytes, under the size limit, so it is the
    // depth that refuses it. The padded object is valid JSON, only two bytes past kMaxBytes. The
    // "unused" key shows that an unknown name alone is no error.
    const std::vector<Case> cases = {
        {R"({"placements": {"0": {"type": )" + nested(20000) + "}}}", "nested deeper than 16 levels"},
        {R"({"unused": )" + nested(15) + "}", ""},
        {R"({"unused": )" + nested(16) + "}", "nested deeper than 16 levels"},
        {"{" + std::string(cb::AdSettings::kMaxBytes, ' ') + "}", "larger than 65536 bytes"},
        {R"({"placements": {"0": {"type": ")" + std::string(1000, 'x') + R"("}}})",
         R"(placement 0: unknown ad type "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"...)"},
        {R"({"placements": {"0": {"size": ")" + accented + R"("}}})", "placement 0: unknown ad size \"a"},
        {R"({"placements": {"0": {"corner": {"a": [1, 2]}}}})", "unknown screen corner (an object, not a text)"},
        {R"({"placements": {")" + std::string(1000, '9') + R"(": {}}})", "placement index \"9999"},
    };
    const cb::AdSettings d = cb::AdSettings::defaults();
    for (const Case& c : cases) {
        // Some texts run to tens of thousands of bytes; a failure prints just the start.
        SCOPED_TRACE(c.text.substr(0, 60));
        std::string error;
        // Declared ahead of the macro, which wraps its statement in a block of its own; a variable
        // declared in there would be gone for the checks below.
        cb::AdSettings r;
        ASSERT_NO_THROW(r = cb::AdSettings::parse(c.text, error));
        if (c.error.empty()) {
            EXPECT_EQ(error, "");
        } else {
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
            // The bound is far below the 1000 byte names and values above, so a message that
            // repeated one whole would fail here.
            EXPECT_LT(error.size(), 120u) << error;
            EXPECT_EQ(r.placements, d.placements);
        }
    }
}

TEST(AdSettings, AMissingFileGivesDefaultsAndTheShippedFileLoadsCleanly) {
    cb::Logger::instance().setEcho(false);
    cb::Logger::instance().clearCapture();
    auto missing = cb::AdSettings::load("/nonexistent/ads.json");
    EXPECT_EQ(missing.placements, cb::AdSettings::defaults().placements);
    // Must stop the test when it fails, because back() on an empty list is undefined.
    ASSERT_FALSE(cb::Logger::instance().lines().empty());
    EXPECT_EQ(cb::Logger::instance().lines().back().level, cb::LogLevel::Warning);

    // Drops the warning about the missing file, so the emptiness check below speaks for the
    // shipped file alone.
    cb::Logger::instance().clearCapture();
    auto shipped = cb::AdSettings::load(fs::path(CELLBLOCK_SOURCE_ASSETS) / "ads.json");
    EXPECT_TRUE(cb::Logger::instance().lines().empty());
    EXPECT_EQ(shipped.placements, cb::AdSettings::defaults().placements) << "the tests' placements are the game's";
}

// ---------------------------------------------------------------- analytics

struct AnalyticsTest : ::testing::Test {
    // Each test gets a fresh fixture and with it a folder of its own, so no event file carries
    // over.
    TempDir dir;
    AnalyticsTest() {
        cb::Logger::instance().setEcho(false);
        cb::Logger::instance().clearCapture();
    }
    std::size_t errors() const {
        std::size_t n = 0;
        // The comparison adds 1 for an error line and 0 for another level.
        for (auto& l : cb::Logger::instance().lines()) n += l.level == cb::LogLevel::Error;
        return n;
    }
};

TEST_F(AnalyticsTest, AppendsOneJsonLinePerEventAndKeepsARecord) {
    {
        cb::AnalyticsSdk sdk(dir.path);
        sdk.logEvent("Play");
        sdk.logEvent("Select_Level7");
        // Flushed per event: readable while the SDK is still open.
        EXPECT_EQ(readLines(dir.path / "analytics.jsonl").size(), 2u);
        EXPECT_EQ(sdk.events(), (std::vector<std::string>{"Play", "Select_Level7"}));
    }
    // The first SDK is closed by now. The second must append to its file: two lines from before
    // and one new make the three expected below.
    cb::AnalyticsSdk again(dir.path);
    // The quote has to be escaped, and the byte 0xff is never valid in UTF-8; the line must still
    // be JSON that the strict parser below accepts.
    again.logEvent("quote \" and \xff");
    auto lines = readLines(dir.path / "analytics.jsonl");
    ASSERT_EQ(lines.size(), 3u);
    const std::regex iso(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z)");
    std::vector<std::string> names;
    for (auto& l : lines) {
        auto j = nlohmann::json::parse(l);
        names.push_back(j.at("name").get<std::string>());
        EXPECT_TRUE(std::regex_match(j.at("time").get<std::string>(), iso)) << l;
        EXPECT_EQ(j.size(), 2u);
    }
    EXPECT_EQ(names[0], "Play");
    EXPECT_EQ(names[1], "Select_Level7");
    // Compares only the ten characters before the odd byte ends the text, so the test does not fix
    // what stands in for that byte.
    EXPECT_EQ(names[2].substr(0, 10), "quote \" an");
    EXPECT_EQ(errors(), 0u);
}

TEST_F(AnalyticsTest, TimestampsAreUtc) {
    using namespace std::chrono;
    // 1714566605 seconds is 45005 past midnight UTC on that day, which is 12:30:05, and the
    // remaining 123 are the milliseconds. A conversion to local time would shift the hour wherever
    // the zone is not UTC.
    EXPECT_EQ(cb::AnalyticsSdk::utcTimestamp(system_clock::time_point(milliseconds(1714566605123))), "2024-05-01T12:30:05.123Z");
    EXPECT_EQ(cb::AnalyticsSdk::utcTimestamp(system_clock::time_point(milliseconds(0))), "1970-01-01T00:00:00.000Z");
}

TEST_F(AnalyticsTest, TheFailureSwitchThrowsAndSendsNothing) {
    cb::AnalyticsSdk sdk(dir.path);
    sdk.setFailing(true);
    EXPECT_THROW(sdk.logEvent("Play"), cb::AnalyticsSdkError);
    EXPECT_TRUE(sdk.events().empty());
    // Neither opening the SDK nor the refused event may create the file.
    EXPECT_FALSE(fs::exists(dir.path / "analytics.jsonl"));
    sdk.setFailing(false);
    sdk.logEvent("Play");
    EXPECT_EQ(sdk.events().size(), 1u);
}

TEST_F(AnalyticsTest, AnUnwritableOrFullDiskIsLoggedOnceNeverThrown) {
    // A folder that cannot hold files (root ignores permission bits, so use a plain file).
    std::ofstream(dir.path / "not-a-folder") << "x";
    cb::AnalyticsSdk blocked(dir.path / "not-a-folder");
    EXPECT_NO_THROW(blocked.logEvent("Play"));
    EXPECT_NO_THROW(blocked.logEvent("Exit"));
    // The record in memory goes on without a file, and the second failure adds no further error
    // line.
    EXPECT_EQ(blocked.events().size(), 2u);
    EXPECT_EQ(errors(), 1u);

    // A full disk, as the file-size limit makes it: a write past it fails as one with no room does.
    cb::Logger::instance().clearCapture();
    rlimit was{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &was), 0);
    // By default this signal ends the process; ignored, the write past the limit returns an error
    // instead.
    const auto oldHandler = ::signal(SIGXFSZ, SIG_IGN);
    // Only the soft limit drops to 0. The hard limit stays, since a process without privileges
    // could not raise it again to restore the old value.
    const rlimit none{0, was.rlim_max};
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &none), 0);
    {
        cb::AnalyticsSdk full(dir.path);
        EXPECT_NO_THROW(full.logEvent("Play"));
        EXPECT_NO_THROW(full.logEvent("Exit"));
    }
    ::setrlimit(RLIMIT_FSIZE, &was);
    ::signal(SIGXFSZ, oldHandler);
    // Checked once the limit and the handler are back, as both hold for the whole process and
    // would disturb later tests.
    ASSERT_EQ(errors(), 1u);
    EXPECT_NE(cb::Logger::instance().lines().back().text.find("File too large"), std::string::npos);
}

// A link at the file's name is never written through: the events stay in memory, with one line.
TEST_F(AnalyticsTest, ALinkInTheFilesPlaceIsNotFollowed) {
    std::ofstream(dir.path / "victim") << "victim\n";
    fs::create_symlink(dir.path / "victim", dir.path / "analytics.jsonl");
    cb::AnalyticsSdk sdk(dir.path);
    sdk.logEvent("Play");
    sdk.logEvent("Exit");
    EXPECT_EQ(readLines(dir.path / "victim"), std::vector<std::string>{"victim"});
    EXPECT_EQ(sdk.events().size(), 2u);
    ASSERT_EQ(errors(), 1u);
    EXPECT_NE(cb::Logger::instance().lines().back().text.find("not a regular file"), std::string::npos);
}

// The file rotates as the log does, so a long life of play keeps at most about twice its cap.
TEST_F(AnalyticsTest, TheFileRotatesPastItsCap) {
    const fs::path file = dir.path / "analytics.jsonl", older = dir.path / "analytics.jsonl.1";
    std::ofstream(older) << "{\"name\":\"from long ago\"}\n";
    // The file starts at the cap minus 9 bytes, newline included. The line for "Play" is longer
    // than that, so this one event crosses the cap, provided the bytes already on disk are
    // counted.
    std::ofstream(file) << std::string(cb::AnalyticsSdk::kMaxFileBytes - 10, ' ') << "\n";
    {
        cb::AnalyticsSdk sdk(dir.path);
        sdk.logEvent("Play");  // past the cap: moved aside once written
        sdk.logEvent("Exit");
    }
    // A size of at least the cap proves that the full file took the place of the small old one,
    // and the upper bound allows for just the one event added to it.
    EXPECT_GE(fs::file_size(older), cb::AnalyticsSdk::kMaxFileBytes);
    EXPECT_LE(fs::file_size(older), cb::AnalyticsSdk::kMaxFileBytes + 100);
    const auto lines = readLines(file);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(nlohmann::json::parse(lines[0]).at("name"), "Exit");
    EXPECT_EQ(errors(), 0u);
}

}  // namespace
