// The replay writer keeps to what the reader takes back, and says its first failed write at once.
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/replay.hpp"
#include "platform/core/prefs.hpp"

namespace {

using cb::app::ReplayWriter;

// Takes `room` bytes, then refuses every write, as a disk that fills up (nothing is buffered).
class FillingDisk : public std::streambuf {
public:
    explicit FillingDisk(std::size_t room) : room_(room) {}
    std::size_t taken = 0;

protected:
    int_type overflow(int_type c) override {
        if (traits_type::eq_int_type(c, traits_type::eof()) || taken == room_) return traits_type::eof();
        ++taken;
        return c;
    }

private:
    std::size_t room_;
};

TEST(ReplayWriter, SaysTheFirstFailedWriteAtOnceInOneLineAndWritesNoMore) {
    auto prefs = cb::Prefs::inMemory();
    FillingDisk disk(300);
    std::ostream out(&disk);
    std::vector<std::string> said;
    ReplayWriter writer(out, 1, true, *prefs, "run.replay", [&](const std::string& why) { said.push_back(why); });
    std::uint64_t frame = 0;
    for (; frame < 100 && said.empty(); ++frame) {
        writer.dt(frame, 0.016 + 1e-5 * static_cast<double>(frame));  // a line every frame
        writer.flush();
    }
    ASSERT_EQ(said.size(), 1u) << "a full disk went unsaid";
    EXPECT_LT(frame, 20u) << "said long after the disk filled";
    EXPECT_NE(said[0].find("writing run.replay failed at frame " + std::to_string(frame - 1)), std::string::npos) << said[0];
    EXPECT_EQ(said[0].find('\n'), std::string::npos);
    EXPECT_TRUE(writer.failed());
    for (; frame < 100; ++frame) writer.dt(frame, 0.016 + 1e-5 * static_cast<double>(frame));
    writer.finish(100);
    EXPECT_EQ(said.size(), 1u) << "one line, not one per write";
}

// A player's store may hold what no replay line can carry (a 16 MiB text, a key with a space):
// the recording leaves those out, so it still reads back, with everything else it kept.
TEST(ReplayWriter, KeepsOnlyThePrefsAReplayReadsBack) {
    auto prefs = cb::Prefs::inMemory();
    prefs->setInt("LevelLock", 5);
    prefs->setText("GameId", "CellblockRun_\x01");
    prefs->setText("Notes", std::string(1u << 20, 'x'));
    prefs->setInt("two words", 3);
    std::ostringstream out;
    ReplayWriter writer(out, 2, true, *prefs);
    writer.dt(0, 1.0 / 60.0);
    writer.finish(10);
    cb::app::Replay replay;
    ASSERT_EQ(cb::app::parseReplay(out.str(), replay), "");
    EXPECT_EQ(replay.intPrefs, (std::vector<std::pair<std::string, std::int32_t>>{{"LevelLock", 5}}));
    EXPECT_EQ(replay.textPrefs, (std::vector<std::pair<std::string, std::string>>{{"GameId", "CellblockRun_\x01"}}));
    EXPECT_EQ(replay.end, 10u);
}

}  // namespace
