// The goal marker shows only while the player drives to it: hidden behind the briefing, shown
// once the level is handed over, hidden again when the level-4 closing takes over.
#include <algorithm>

#include "platform/render/mesh.hpp"
#include "scenes/models/world_look.hpp"
#include "support/gameplay_fixture.hpp"

namespace {

struct GoalMarkers : cbtest::GameplayFixture {
    // The marker at the guide's current target: whether any of its meshes draws.
    bool shown() {
        cb::SceneObject& o = gm->Target.at(static_cast<std::size_t>(gm->changeTarget))->object();
        EXPECT_NE(o.getComponent<cb::scenes::models::GoalMarker>(), nullptr);
        const auto& cs = o.components();
        return std::any_of(cs.begin(), cs.end(), [](const auto& c) {
            auto* r = dynamic_cast<cb::MeshRenderer*>(c.get());
            return r && r->enabled();
        });
    }
};

TEST_F(GoalMarkers, ShownOnlyWhileTheCountdownRuns) {
    play(4);
    frames(1);
    EXPECT_FALSE(shown()) << "behind the briefing";
    gm->playButton();
    frames(1);
    EXPECT_FALSE(gm->timeCheck);
    EXPECT_FALSE(shown()) << "during the story's opening";
    gm->jeep->setActive(true);
    gm->timeCheck = true;  // the story hands the jeep over
    frames(1);
    EXPECT_TRUE(shown());
    enter(gm->jeep.deref(), "Level4");
    frames(52);  // the gauge fills in 51 frames, then the closing takes over
    EXPECT_FALSE(gm->timeCheck);
    EXPECT_FALSE(shown()) << "during the closing";
    EXPECT_EQ(errorLines(), 0u);
}

// The marker finds its meshes once; one that joins its object later follows it all the same.
TEST_F(GoalMarkers, AMeshAddedLaterFollowsTheMarker) {
    play(4);
    frames(1);
    cb::SceneObject& o = gm->Target.at(static_cast<std::size_t>(gm->changeTarget))->object();
    cb::MeshRenderer& late = o.addComponent<cb::MeshRenderer>();
    frames(1);
    EXPECT_FALSE(late.enabled()) << "behind the briefing";
    gm->playButton();
    gm->jeep->setActive(true);
    gm->timeCheck = true;
    frames(1);
    EXPECT_TRUE(late.enabled());
    EXPECT_TRUE(shown());
    EXPECT_EQ(errorLines(), 0u);
}

}  // namespace
