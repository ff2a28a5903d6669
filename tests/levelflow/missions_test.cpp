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

TEST_F(Banner, TypesOneCharacterPerTickAndStopsOneTickAfterTheLast) {
    const std::string statement = "Go, go!  ";  // spaces are typed like any other character
    text->setText("old");
    missions->StartMissionMessage(0.1f, statement);
    EXPECT_TRUE(text->object().activeSelf());
    EXPECT_EQ(text->text(), "");
    for (std::size_t k = 1; k <= statement.size(); ++k) {
        frames(kTick - 1);
        EXPECT_EQ(text->text().size(), k - 1) << "early at character " << k;
        frames(1);
        EXPECT_EQ(text->text(), statement.substr(0, k));
    }
    EXPECT_FALSE(missions->isMissionTyping);
    EXPECT_EQ(engine.routineCount(), 1u);
    frames(kTick);
    EXPECT_TRUE(missions->isMissionTyping);
    EXPECT_EQ(engine.routineCount(), 0u);
    EXPECT_EQ(missions->l, static_cast<int>(statement.size()));
    frames(3 * kTick);
    EXPECT_EQ(text->text(), statement);
}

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
    frames(17 * kTick);
    missions->mission2 = "short";
    missions->StartMissionMessage();
    frames(kTick);
    EXPECT_TRUE(missions->isMissionTyping);
    EXPECT_EQ(text->text(), "A long statement");
}

TEST_F(Banner, DeactivatingTheBannerEndsTheChain) {
    missions->StartMissionMessage(0.1f, "Hold on");
    frames(2 * kTick);
    missions->object().setActive(false);
    frames(10 * kTick);
    EXPECT_EQ(text->text(), "Ho");
    EXPECT_EQ(engine.routineCount(), 0u);
}

}  // namespace
