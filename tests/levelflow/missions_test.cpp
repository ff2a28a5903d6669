/*
 * Drives the mission banner's two typewriters a fixed number of frames at a time and reads back
 * the label, the character counter and the number of live routines. Banner builds the scene with
 * the label hidden, and a test then calls StartMissionMessage with a delay and a statement to type
 * from an empty label. The overload without arguments types mission2 from the position the first
 * run left in l, so the tests that use it let the first run finish before they call it. Since one
 * tick is six frames, the expected text follows from the frame count.
 */
#include "levelflow/missions.hpp"

#include "platform/core/scene_object.hpp"
#include "support/engine_fixture.hpp"

namespace {

using cb::game::Missions;

struct Banner : cbtest::EngineFixture {
    Missions* missions = nullptr;
    cb::Text* text = nullptr;
    Banner() {
        start([this](cb::Scene& s) {
            auto& label = s.createObject("Statement Text");
            text = &label.addComponent<cb::Text>();
            label.setActive(false);  // the banner shows it
            missions = &s.createObject("Mission Banner").addComponent<Missions>();
            missions->missionTextMesh = text;
        });
        frames(1);
    }
    static constexpr int kTick = 6;  // 0.1 s at 1/60 s a frame
};

// A statement as the characters a player sees, one per tick.
struct Statement {
    const char* name;
    std::vector<std::string> characters;
    // Failure output names the case and leaves out the raw bytes, some of which are not valid
    // text.
    friend void PrintTo(const Statement& s, std::ostream* os) { *os << s.name; }
};

// WithParamInterface adds the parameter without a second test base class, since Banner already
// brings one through the engine fixture.
struct Typing : Banner, ::testing::WithParamInterface<Statement> {};

TEST_P(Typing, TypesOneCharacterPerTickAndStopsOneTickAfterTheLast) {
    const auto& characters = GetParam().characters;
    std::string statement;
    for (const auto& c : characters) statement += c;
    text->setText("old");
    missions->StartMissionMessage(0.1f, statement);
    EXPECT_TRUE(text->object().activeSelf());
    // No frame has run since the call, so the old text must be cleared and the label shown inside
    // StartMissionMessage itself.
    EXPECT_EQ(text->text(), "");
    std::string shown;
    for (std::size_t k = 1; k <= characters.size(); ++k) {
        // Five of the tick's six frames pass with the text unchanged and the sixth adds the
        // character, which pins the wait from both sides.
        frames(kTick - 1);
        EXPECT_EQ(text->text(), shown) << "early at character " << k;
        frames(1);
        shown += characters[k - 1];
        EXPECT_EQ(text->text(), shown) << "character " << k;
        EXPECT_EQ(missions->l, static_cast<int>(k));
    }
    // isMissionTyping turns true when typing has ended, whatever its name suggests. The routine
    // lives one tick past the last character: nine characters are complete at frame 54, and the
    // flag is set by frame 60.
    EXPECT_FALSE(missions->isMissionTyping);
    EXPECT_EQ(engine.routineCount(), 1u);
    frames(kTick);
    EXPECT_TRUE(missions->isMissionTyping);
    EXPECT_EQ(engine.routineCount(), 0u);
    EXPECT_EQ(missions->l, static_cast<int>(characters.size()));
    frames(3 * kTick);
    EXPECT_EQ(text->text(), statement);
    EXPECT_EQ(errorLines(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Statements, Typing,
    ::testing::Values(
        // Spaces are typed like any other character.
        Statement{"Ascii", {"G", "o", ",", " ", "g", "o", "!", " ", " "}},
        // Two-, three- and four-byte characters each take one tick and never show half.
        Statement{"Accents", {"\xc3\x89", "v", "a", "d", "\xc3\xa9", "!"}},
        Statement{"Wide", {"\xe8\x84\xb1", "\xe7\x8d\x84", " ", "\xe2\x80\x94", " ", "\xf0\x9f\x9a\x93"}},
        // Damaged text: a stray byte or a cut-short sequence is one character; the good ones stay whole.
        Statement{"DamagedBytes", {"a", "\xff", "\xc3\xa9", "\xe2\x80", "z", "\x80"}}),
    [](const auto& info) { return std::string(info.param.name); });

// With no characters to type, only the closing tick is left, so the routine is gone after six
// frames.
TEST_F(Banner, TheEmptyStatementShowsNothingAndEndsAfterOneTick) {
    text->setText("old");
    missions->StartMissionMessage(0.1f, "");
    EXPECT_EQ(text->text(), "");
    frames(kTick);
    EXPECT_TRUE(missions->isMissionTyping);
    EXPECT_EQ(text->text(), "");
    EXPECT_EQ(engine.routineCount(), 0u);
}

TEST_F(Banner, TimeScaleZeroHoldsTypingUntilTimeRuns) {
    // The wait between characters runs on scaled time, while clearing and showing the label happen
    // in the call. The 100 frames at scale 0 count for nothing, so "R" still needs a full tick
    // afterwards.
    engine.setTimeScale(0);
    missions->StartMissionMessage(0.1f, "Run");
    frames(100);
    EXPECT_EQ(text->text(), "");
    EXPECT_TRUE(text->object().activeSelf());
    engine.setTimeScale(1);
    frames(kTick);
    EXPECT_EQ(text->text(), "R");
}

TEST_F(Banner, SecondTypewriterGoesOnFromWhereTheFirstStopped) {
    missions->StartMissionMessage(0.1f, "Break");
    // Five ticks type "Break" and the sixth closes the run, leaving l at 5. The second typewriter
    // then appends characters 5 to 9 of mission2, " out!", in five ticks.
    frames(6 * kTick);
    ASSERT_TRUE(missions->isMissionTyping);
    missions->mission2 = "Break out!";
    missions->StartMissionMessage();
    frames(5 * kTick);
    EXPECT_EQ(text->text(), "Break out!");
    frames(kTick);
    EXPECT_TRUE(missions->isMissionTyping);
    EXPECT_EQ(engine.pendingCallCount(), 1u);  // "DeActiveUIlable" in 5 s
    frames(300);
    EXPECT_EQ(engine.pendingCallCount(), 0u);
    EXPECT_EQ(errorLines(), 0u);
}

TEST_F(Banner, SecondTypewriterWithAShorterTextAddsNothing) {
    missions->StartMissionMessage(0.1f, "A long statement");
    // The statement has 16 characters, so 17 ticks include the closing one. With l at 16, past the
    // five characters of "short", the second run ends after a single tick.
    frames(17 * kTick);
    missions->mission2 = "short";
    missions->StartMissionMessage();
    frames(kTick);
    EXPECT_TRUE(missions->isMissionTyping);
    EXPECT_EQ(text->text(), "A long statement");
}

TEST_F(Banner, SecondTypewriterCountsCharactersNotBytes) {
    missions->StartMissionMessage(0.1f, "n\xc3\xa9");  // two characters in three bytes
    frames(3 * kTick);
    ASSERT_TRUE(missions->isMissionTyping);
    missions->mission2 = "abcd\xc3\xa9";
    missions->StartMissionMessage();
    frames(3 * kTick);
    // l was 2 after the first run, so typing resumes at "c"; a count of bytes would be 3 and skip
    // it. The literal is split because "c" and "d" are hex digits and would otherwise be read as
    // part of the escape before them.
    EXPECT_EQ(text->text(), "n\xc3\xa9" "cd\xc3\xa9");
    EXPECT_EQ(missions->l, 5);
    frames(kTick);
    EXPECT_TRUE(missions->isMissionTyping);
}

TEST_F(Banner, DeactivatingTheBannerEndsTheChain) {
    missions->StartMissionMessage(0.1f, "Hold on");
    frames(2 * kTick);
    missions->object().setActive(false);
    // Ten ticks would be enough for the five characters still to come, so the unchanged "Ho" shows
    // that the routine ended with its object.
    frames(10 * kTick);
    EXPECT_EQ(text->text(), "Ho");
    EXPECT_EQ(engine.routineCount(), 0u);
}

}  // namespace
