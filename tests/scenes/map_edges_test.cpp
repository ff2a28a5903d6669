// The map keeps its cars: a land vehicle driven flat out at any edge of the land stops at its
// barrier, and a body that still leaves the world comes back to its level's start.
#include <glm/geometric.hpp>

#include "platform/packages/car_controller.hpp"
#include "platform/physics/rigid_body.hpp"
#include "scenes/level_table.hpp"
#include "support/gameplay_fixture.hpp"

namespace {

using cb::scenes::kMap;

struct MapEdges : cbtest::GameplayFixture {
    cb::SceneObject& vehicleOf(int level) {
        return cb::scenes::level(level).vehicle == cb::scenes::LevelVehicle::Truck ? *gm->truck : *gm->jeep;
    }
};

// From the compound's gate up the main road, and from open ground 150 m or more before each edge, on lines that meet nothing else, with the
// throttle held for long enough to reach it at full speed and push on against it.
TEST_F(MapEdges, EachLandVehicleDrivenFlatOutAtEachEdgeStaysOnTheMap) {
    struct Run {
        const char* edge;
        glm::vec3 from;
        float heading;  // degrees, 0 along +Z, 90 along +X
    };
    const Run runs[] = {{"the quay, up the main road", {0, 0, 50}, 0.0f},
                        {"the quay", {-300, 0, -50}, 0.0f},
                        {"the south edge", {-300, 0, -150}, 180.0f},
                        {"the east edge", {200, 0, -250}, 90.0f},
                        {"the west edge", {-200, 0, -250}, -90.0f}};
    for (int level : {1, 5}) {  // the jeep's and the truck's
        for (const Run& r : runs) {
            SCOPED_TRACE(std::string(r.edge) + ", level " + std::to_string(level));
            play(level);
            cb::SceneObject& v = vehicleOf(level);
            ASSERT_TRUE(v.activeInHierarchy());
            auto& car = *v.getComponent<cb::CarController>();
            car.chassis()->teleport(r.from + glm::vec3(0, cb::scenes::level(level).start.y, 0),
                                    cb::quatFromEuler({0.0f, r.heading, 0.0f}));
            car.input().throttle = 1.0f;
            float nearest = 1e9f;  // how close to the edge's line the car came
            for (int k = 0; k < 25 * 60; ++k) {
                frames(1);
                const glm::vec3 p = v.transform().position();
                ASSERT_GT(p.x, kMap.west);
                ASSERT_LT(p.x, kMap.east);
                ASSERT_GT(p.z, kMap.south);
                ASSERT_LT(p.z, kMap.quay);
                ASSERT_GT(p.y, -0.5f) << "below the ground at frame " << k;
                const float edge = r.heading == 0.0f     ? kMap.quay - p.z
                                   : r.heading == 180.0f ? p.z - kMap.south
                                   : r.heading > 0.0f    ? kMap.east - p.x
                                                         : p.x - kMap.west;
                nearest = std::min(nearest, edge);
            }
            EXPECT_LT(nearest, 6.0f) << "never reached the edge";
        }
    }
    EXPECT_EQ(errorLines(), 0u);
}

// Past the edge, or put below the world by any means, a body falls until it is under the world's
// floor and is back at once: a car at the start of the level being played, upright and at rest;
// any other body where it was made.
TEST_F(MapEdges, ABodyBelowTheWorldComesBackToItsLevelsStart) {
    for (int level : {1, 6, 5, 10}) {
        SCOPED_TRACE("level " + std::to_string(level));
        play(level);
        cb::SceneObject& v = vehicleOf(level);
        cb::RigidBody& body = *v.getComponent<cb::RigidBody>();
        body.teleport({kMap.east + 30.0f, 5.0f, 0.0f}, cb::quatFromEuler({20.0f, 70.0f, 40.0f}));  // out over the void
        body.setVelocity({0.0f, -5.0f, 10.0f});
        bool fell = false;
        for (int k = 0; k < 10 * 60 && !fell; ++k) {
            const float before = v.transform().position().y;
            frames(1);
            fell = before < 0.0f && v.transform().position().y > 0.0f;
        }
        ASSERT_TRUE(fell) << "it never came back";
        const glm::vec3 start = cb::scenes::level(level).start;
        EXPECT_LT(glm::distance(v.transform().position(), start), 0.5f);
        EXPECT_GT(v.transform().up().y, 0.99f);
        EXPECT_LT(glm::length(body.velocity()), 1.0f);
        seconds(2.0);
        EXPECT_LT(glm::distance(v.transform().position(), start), 0.5f) << "it stays where it landed";
        EXPECT_TRUE(loggedPart(v.name() + " fell below the world"));
    }
    // A body no level starts: the submarine's, set free of its mooring.
    play(3);
    cb::SceneObject& hull = *gm->submarinChild;
    cb::RigidBody& body = *hull.getComponent<cb::RigidBody>();
    const glm::vec3 made = hull.transform().position();
    body.setKinematic(false);
    body.teleport({0.0f, kMap.lost - 1.0f, 600.0f}, body.rotation());
    frames(2);
    EXPECT_LT(glm::distance(hull.transform().position(), made), 0.5f);
    EXPECT_EQ(errorLines(), 0u);
}

}  // namespace
