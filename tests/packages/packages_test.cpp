// Waypoint mover, joystick, target follower and minimap radar.
#include <cmath>

#include <glm/geometric.hpp>

#include "platform/core/scene_object.hpp"
#include "platform/packages/joystick.hpp"
#include "platform/packages/minimap_radar.hpp"
#include "platform/packages/target_follower.hpp"
#include "platform/packages/waypoint_mover.hpp"
#include "platform/ui/canvas.hpp"
#include "support/engine_fixture.hpp"

namespace packagestest {

struct PackagesTest : cbtest::EngineFixture {
    // Adding 0.5 rounds to the nearest frame. A bare cast would drop a frame whenever the product
    // falls just under a whole number.
    void seconds(double s) { frames(static_cast<int>(s * 60.0 + 0.5)); }
};

TEST_F(PackagesTest, WaypointMoverReachesEachPointInTurnFacingItsWay) {
    cb::WaypointMover* mover = nullptr;
    start([&](cb::Scene& s) {
        mover = &s.createObject("Walker").addComponent<cb::WaypointMover>();
        mover->points = {{0, 0, 3}, {4, 0, 3}, {4, 0, 0}};
        mover->speed = 2.0f;
    });
    std::vector<int> reached;
    std::vector<float> reachedAt;
    // The position is compared without a tolerance, so the mover has to be placed on the point
    // itself. Stopping within a step of it, up to 2/60 of a unit here, would fail.
    mover->onReached = [&](int k) {
        reached.push_back(k);
        reachedAt.push_back(static_cast<float>(engine.clock().time));
        EXPECT_EQ(mover->transform().position(), mover->points[k]) << "it stands on the point as it arrives";
    };
    seconds(1.0);
    EXPECT_NEAR(mover->transform().position().z, 2.0f, 0.05f);
    EXPECT_GT(mover->transform().forward().z, 0.999f) << "facing +Z, the way it goes";
    // Three seconds in, the walker has gone 6 units: 3 on the first leg and 3 of the 4 on the
    // second, which runs along +X.
    seconds(2.0);
    EXPECT_GT(mover->transform().forward().x, 0.999f) << "turned onto the second leg";
    seconds(3.0);
    EXPECT_EQ(reached, (std::vector<int>{0, 1, 2}));
    ASSERT_EQ(reachedAt.size(), 3u);
    EXPECT_NEAR(reachedAt[0], 1.5f, 0.02f);  // 3, 7, 10 units at 2 per second
    EXPECT_NEAR(reachedAt[1], 3.5f, 0.02f);
    EXPECT_NEAR(reachedAt[2], 5.0f, 0.02f);
    EXPECT_TRUE(mover->isFinished());
    EXPECT_EQ(mover->transform().position(), glm::vec3(4, 0, 0));
}

TEST_F(PackagesTest, PauseHoldsTheMoverByNameAndResumeOrLoopGoesOn) {
    cb::WaypointMover* mover = nullptr;
    start([&](cb::Scene& s) {
        mover = &s.createObject("Walker").addComponent<cb::WaypointMover>();
        mover->points = {{2, 0, 0}, {0, 0, 0}};
        mover->loop = true;
        mover->speed = 4.0f;
    });
    seconds(0.25);
    // The operation is looked up by its name and argument count and then invoked, so this also
    // checks that "pause" is registered on the type, not just that the method works.
    mover->type().operation("pause", 0)->invoke(*mover, {});
    const glm::vec3 held = mover->transform().position();
    seconds(2.0);
    EXPECT_EQ(mover->transform().position(), held);
    EXPECT_TRUE(mover->isPaused());
    mover->resume();
    int laps = 0;
    // Point 1 is the start, so reaching it closes a lap. The mover was already one unit along when
    // paused, so 12 more units bring it to 13 and the third lap, complete at 12, has a unit to
    // spare for frame rounding.
    mover->onReached = [&](int k) { laps += k == 1; };
    seconds(3.0);  // 12 units: three laps of 4
    EXPECT_EQ(laps, 3);
    EXPECT_FALSE(mover->isFinished());
}

TEST_F(PackagesTest, JoystickOffsetsAreWholePixelsClampedToTheRangeAndReleaseCentres) {
    cb::Joystick* stick = nullptr;
    start([&](cb::Scene& s) {
        auto& canvas = s.createObject("Canvas");
        canvas.addComponent<cb::Canvas>();
        auto& o = s.createObject("Stick", &canvas);
        o.transform().setLocalPosition({-700, -300, 0});
        o.addComponent<cb::RectTransform>().size = {80, 80};
        stick = &o.addComponent<cb::Joystick>();
    });
    frames(1);
    // Fractions are cut toward zero, so 99.9 gives 99 and -5.5 gives -5. Each axis is limited on
    // its own: 100.4 and 100 give 100 on both, where a round limit would shorten the pair.
    struct Case {
        glm::vec2 drag;
        int h, v;
    } cases[] = {{{30, -40}, 30, -40},   {{250, 0}, 100, 0},     {{-150.7f, 99.9f}, -100, 99},
                 {{12.9f, -5.5f}, 12, -5}, {{0, -1000}, 0, -100}, {{100.4f, 100}, 100, 100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.drag.x << "," << c.drag.y);
        stick->onPointerPress({-700, -300, 0});
        // drag takes a pointer position, not an offset, so the resting place of the stick is added
        // to each case.
        stick->drag({-700 + c.drag.x, -300 + c.drag.y, 0});
        EXPECT_EQ(stick->h, c.h);
        EXPECT_EQ(stick->v, c.v);
        EXPECT_EQ(stick->transform().localPosition(), glm::vec3(-700 + c.h, -300 + c.v, 0)) << "the stick follows";
        stick->onPointerRelease({});
        EXPECT_EQ(stick->h, 0);
        EXPECT_EQ(stick->v, 0);
        EXPECT_EQ(stick->transform().localPosition(), glm::vec3(-700, -300, 0));
    }
    // The range is read while dragging, so a change made after the start counts: 50 pixels on each
    // axis now stop at 20.
    stick->MovementRange = 20;
    stick->onPointerPress({-700, -300, 0});
    stick->drag({-650, -350, 0});
    EXPECT_EQ(stick->h, 20);
    EXPECT_EQ(stick->v, -20);
    stick->onPointerRelease({});
    stick->drag({-650, -350, 0});
    EXPECT_EQ(stick->h, 0) << "moves after release are not drags";
}

TEST_F(PackagesTest, TargetFollowerSitsAtTheTargetPlusItsOffsetAfterAllUpdates) {
    cb::TargetFollower* follower = nullptr;
    cb::WaypointMover* walker = nullptr;
    start([&](cb::Scene& s) {
        walker = &s.createObject("Prisoner").addComponent<cb::WaypointMover>();
        walker->points = {{0, 0, 100}};
        walker->speed = 3.0f;
        follower = &s.createObject("StoryCamera").addComponent<cb::TargetFollower>();
        follower->target = cb::Handle<cb::Transform>(walker->transform());
    });
    EXPECT_EQ(follower->offset, glm::vec3(0, 7.5f, 0));
    seconds(1.0);
    // The walker is still moving, so exact equality needs the follower to place itself after the
    // walker's step in the same frame. Going first would leave it 3/60, or 0.05 units, behind.
    EXPECT_EQ(follower->transform().position(), walker->transform().position() + glm::vec3(0, 7.5f, 0));
    // A changed offset is picked up on the next frame without setting the target again.
    follower->offset.x = -10.0f;
    follower->offset.y = 5.0f;
    frames(1);
    EXPECT_EQ(follower->transform().position(), walker->transform().position() + glm::vec3(-10, 5, 0));
}

TEST_F(PackagesTest, RadarListsMarkersAroundItsTargetInMapCoordinates) {
    cb::MinimapRadar* radar = nullptr;
    cb::SceneObject *jeep = nullptr, *goal = nullptr, *far = nullptr, *hidden = nullptr;
    start([&](cb::Scene& s) {
        jeep = &s.createObject("Jeep");
        // Seen from the jeep, the goal is 30 units east, Far is 300 north and Hidden is 600 south.
        // With a range of 150 the last two are outside, and they differ in clampToEdge.
        jeep->transform().setLocalPosition({100, 0, 100});
        goal = &s.createObject("Goal");
        goal->transform().setLocalPosition({130, 5, 100});
        goal->addComponent<cb::RadarMarker>().icon = "goal";
        far = &s.createObject("Far");
        far->transform().setLocalPosition({100, 0, 400});
        far->addComponent<cb::RadarMarker>().clampToEdge = true;
        hidden = &s.createObject("Hidden");
        hidden->transform().setLocalPosition({100, 0, -500});
        hidden->addComponent<cb::RadarMarker>();
        radar = &s.createObject("Minimap").addComponent<cb::MinimapRadar>();
        radar->range = 150.0f;
        radar->mapRadius = 100.0f;
    });
    frames(1);
    EXPECT_TRUE(radar->blips().empty()) << "no target, nothing to show";
    radar->setFollowed(jeep->transform());
    frames(1);
    // Hidden is out of range without clampToEdge and is dropped, while Far is kept although
    // inRange is false for it.
    ASSERT_EQ(radar->blips().size(), 2u);
    const cb::RadarBlip& g = radar->blips()[0];
    EXPECT_EQ(g.object.get(), goal);
    EXPECT_EQ(g.marker->icon, "goal");
    EXPECT_TRUE(g.inRange);
    EXPECT_NEAR(g.mapPosition.x, 20.0f, 1e-4f);  // 30 world units east at 100/150
    EXPECT_NEAR(g.mapPosition.y, 0.0f, 1e-4f);
    const cb::RadarBlip& f = radar->blips()[1];
    EXPECT_FALSE(f.inRange);
    // Unclamped, 300 units at 100/150 would put Far at 200, twice the map radius.
    EXPECT_NEAR(f.mapPosition.y, 100.0f, 1e-4f) << "clamped to the edge";
    // Turning with the target: the jeep facing east puts the goal straight ahead (map up).
    radar->rotateWithTarget = true;
    // A yaw of 90 degrees faces +X, where the goal lies, so its blip moves from (20, 0) to (0, 20)
    // while the distance stays the same.
    jeep->transform().setLocalEulerAngles({0, 90, 0});
    // Switching Far off takes its blip out of the list, which leaves the goal alone.
    hidden->setActive(false);
    far->setActive(false);
    frames(1);
    ASSERT_EQ(radar->blips().size(), 1u);
    EXPECT_NEAR(radar->blips()[0].mapPosition.x, 0.0f, 1e-3f);
    EXPECT_NEAR(radar->blips()[0].mapPosition.y, 20.0f, 1e-3f);
    EXPECT_NEAR(radar->targetHeading(), 90.0f, 1e-3f);
}

// The list is worked out on its first read in a frame: a later frame that nobody read in, or one
// read before, still shows where the markers stand then; a read later in the same frame gives what
// the window drew; a radar that is not live keeps the list it had.
TEST_F(PackagesTest, RadarBlipsAreThoseOfTheFrameTheyAreReadIn) {
    cb::MinimapRadar* radar = nullptr;
    cb::SceneObject *jeep = nullptr, *goal = nullptr;
    start([&](cb::Scene& s) {
        jeep = &s.createObject("Jeep");
        goal = &s.createObject("Goal");
        goal->transform().setLocalPosition({30, 0, 0});
        goal->addComponent<cb::RadarMarker>();
        radar = &s.createObject("Minimap").addComponent<cb::MinimapRadar>();
        radar->range = radar->mapRadius = 150.0f;
        radar->setFollowed(jeep->transform());
    });
    frames(1);
    ASSERT_EQ(radar->blips().size(), 1u);
    EXPECT_FLOAT_EQ(radar->blips()[0].mapPosition.x, 30.0f);
    goal->transform().setLocalPosition({40, 0, 0});
    EXPECT_FLOAT_EQ(radar->blips()[0].mapPosition.x, 30.0f) << "the frame's list, as drawn";
    frames(1);
    EXPECT_FLOAT_EQ(radar->blips()[0].mapPosition.x, 40.0f) << "read before: worked out again";
    goal->transform().setLocalPosition({50, 0, 0});
    frames(1);
    goal->transform().setLocalPosition({60, 0, 0});
    frames(1);
    EXPECT_FLOAT_EQ(radar->blips()[0].mapPosition.x, 60.0f) << "a frame nobody read in";
    jeep->transform().setLocalEulerAngles({0, 90, 0});
    frames(1);
    EXPECT_NEAR(radar->targetHeading(), 90.0f, 1e-3f) << "the heading too";
    radar->setEnabled(false);
    goal->transform().setLocalPosition({70, 0, 0});
    frames(1);
    EXPECT_FLOAT_EQ(radar->blips()[0].mapPosition.x, 60.0f) << "not live: kept";
}

// The disc is drawn as large as the radar's object shows (scaled down in play): a blip scales
// from the map's radius to the disc's, and a dot near or on the edge stays whole inside the rim.
TEST(RadarDisc, BlipsScaleToTheDrawnDiscAndTheirDotsStayInsideIt) {
    cb::MinimapRadar radar;
    radar.mapRadius = 150.0f;
    const float disc = 105.0f, dot = 10.0f;  // a 300 map shown at 0.7
    const struct {
        glm::vec2 map;
        glm::vec2 expected;
    } cases[] = {{{0, 0}, {0, 0}},
                 {{60, -30}, {42, -21}},
                 {{150, 0}, {95, 0}},            // a goal at the edge of range: its dot held inside
                 {{0, -150}, {0, -95}},          // clamped to the edge, below
                 {{300, 400}, {57, 76}}};        // far out of range yet clamped: along its bearing
    for (const auto& c : cases) {
        cb::RadarBlip b;
        b.mapPosition = c.map;
        const glm::vec2 p = radar.onDisc(b, disc, dot);
        EXPECT_NEAR(p.x, c.expected.x, 1e-3f) << c.map.x << "," << c.map.y;
        EXPECT_NEAR(p.y, c.expected.y, 1e-3f) << c.map.x << "," << c.map.y;
        EXPECT_LE(glm::length(p) + dot, disc + 1e-3f);
    }
}

}  // namespace packagestest
