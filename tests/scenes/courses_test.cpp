// The courses' solid pieces as a car and the story meet them: each ramp rises from its foot to its
// lip across its whole width on the roads of the levels it serves, and the hideout's house and
// yard walls are solid while the gate's opening and the goal before it stay clear.
#include <glm/geometric.hpp>

#include "levelflow/game_manager_kw3.hpp"
#include "levelflow/progress_keys.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/physics/collider.hpp"
#include "platform/packages/waypoint_mover.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/render/camera.hpp"
#include "platform/render/mesh.hpp"
#include "scenes/level_table.hpp"
#include "scenes/scene_list.hpp"
#include "support/engine_fixture.hpp"

namespace {

using cb::scenes::kHideoutHouse;

struct Courses : cbtest::EngineFixture {
    Courses() {
        engine.addScene("GamePlay", cb::scenes::buildGameplay);
        play(4);
    }
    void play(int level) {
        cb::progress::chooseLevel(engine.prefs(), level);
        engine.loadScene("GamePlay");
        engine.applySceneSwitch();
        frames(1);
    }
    // What a ray straight down from 10 m over (x, z) meets first.
    std::optional<cb::RayHit> down(glm::vec3 at) {
        return engine.service<cb::PhysicsWorld>().raycast({at.x, 10.0f, at.z}, {0, -1, 0}, 20.0f);
    }
    std::string nameOf(const std::optional<cb::RayHit>& hit) { return hit && hit->object ? hit->object->name() : ""; }
    bool solidOfHideout(const std::optional<cb::RayHit>& hit) { return nameOf(hit).rfind("Hideout", 0) == 0; }
    // The ground plan (x, z) of every asphalt and marking mesh the dressing laid.
    std::vector<cb::Bounds> roadPlan() {
        std::vector<cb::MeshRenderer*> meshes;
        named("Road Asphalt Scenery").componentsInDescendants(meshes);
        std::vector<cb::Bounds> out;
        for (const cb::MeshRenderer* m : meshes) out.push_back(m->mesh->bounds().transformed(m->worldMatrix()));
        return out;
    }
};

bool overlapsOnTheGround(const cb::Bounds& a, const cb::Bounds& b) {
    return a.min.x < b.max.x && b.min.x < a.max.x && a.min.z < b.max.z && b.min.z < a.max.z;
}

glm::vec3 way(float heading) {
    const int quarter = static_cast<int>(std::lround(heading / 90.0f)) & 3;
    const glm::vec3 ways[4] = {{0, 0, 1}, {1, 0, 0}, {0, 0, -1}, {-1, 0, 0}};
    return ways[quarter];
}

// How far (x, z) lies from the drive of a level: its start, its route points, then its goal.
float offRoute(int level, glm::vec3 p) {
    const auto& facts = cb::scenes::level(level);
    std::vector<glm::vec3> line{facts.start};
    line.insert(line.end(), facts.route.begin(), facts.route.end());
    line.push_back(cb::scenes::kGuideTargets[static_cast<std::size_t>(facts.guideTarget)].place);
    float best = 1e9f;
    for (std::size_t k = 1; k < line.size(); ++k) {
        const glm::vec2 a(line[k - 1].x, line[k - 1].z), b(line[k].x, line[k].z), q(p.x, p.z);
        const float t = glm::clamp(glm::dot(q - a, b - a) / glm::dot(b - a, b - a), 0.0f, 1.0f);
        best = std::min(best, glm::distance(q, a + t * (b - a)));
    }
    return best;
}

TEST_F(Courses, EachRampRisesFromItsFootToItsLipAcrossItsWidthOnTheRoadsItServes) {
    for (const cb::scenes::Ramp& r : cb::scenes::kRamps) {
        SCOPED_TRACE(r.name);
        const glm::vec3 along = way(r.heading), across{along.z, 0.0f, -along.x};
        for (float share : {0.1f, 0.5f, 0.9f}) {
            for (float side : {-0.45f, 0.0f, 0.45f}) {
                const auto hit = down(r.foot + along * (share * r.length) + across * (side * r.width));
                ASSERT_EQ(nameOf(hit), r.name) << share << " of the way up, " << side << " across";
                EXPECT_NEAR(hit->point.y, share * r.rise, 0.01f) << share << " of the way up, " << side << " across";
            }
        }
        // Nothing of it before the foot, past the lip or beside it.
        for (glm::vec3 p : {r.foot - along * 0.3f, r.foot + along * (r.length + 0.3f),
                            r.foot + along * (0.5f * r.length) + across * (0.5f * r.width + 0.3f)})
            EXPECT_NE(nameOf(down(p)), r.name) << p.x << " " << p.z;
        ASSERT_FALSE(r.levels.empty());
        for (int level : r.levels) {
            // The road's line runs over it with room for a car's width either side.
            const float room = 0.5f * r.width - 1.5f;
            EXPECT_LT(offRoute(level, r.foot), room) << "level " << level << ": its foot off the road";
            EXPECT_LT(offRoute(level, r.foot + along * r.length), room) << "level " << level << ": its lip off the road";
        }
    }
}

TEST_F(Courses, TheHideoutsHouseAndWallsAreSolidAndItsGateAndGoalClear) {
    const auto& h = kHideoutHouse;
    const auto roof = down(h.house);
    ASSERT_EQ(nameOf(roof), "Hideout House");
    EXPECT_NEAR(roof->point.y, h.houseSize.y, 0.01f);
    EXPECT_EQ(nameOf(down({h.yardWest + 3.0f, 0, h.yardSouth})), "Hideout Wall Front West");
    EXPECT_EQ(nameOf(down({h.yardEast - 3.0f, 0, h.yardSouth})), "Hideout Wall Front East");
    EXPECT_EQ(nameOf(down({h.house.x, 0, h.yardNorth})), "Hideout Wall Back");

    // The closing story's gate swings in the opening (its panel is 4 m from the hinge), and the
    // freed man waits in the yard, outside the house, on the gate's side.
    cb::SceneObject* gate = nullptr;
    engine.forEachObject([&](cb::SceneObject& o) {
        if (!gate && o.name() == "Hideout Gate") gate = &o;
    });
    ASSERT_NE(gate, nullptr);
    const glm::vec3 hinge = gate->transform().position();
    EXPECT_NEAR(hinge.z, h.yardSouth, 0.01f);
    EXPECT_GE(hinge.x, h.gapWest);
    EXPECT_LE(hinge.x + 4.0f, h.gapEast);
    for (float x = h.gapWest + 0.3f; x < h.gapEast; x += 1.0f)
        EXPECT_FALSE(solidOfHideout(down({x, 0, h.yardSouth}))) << "the opening is blocked at x " << x;
    const float houseFront = h.house.z - h.houseSize.z * 0.5f;
    EXPECT_FALSE(solidOfHideout(down({188.0f, 0, -20.0f}))) << "where the freed man waits";
    EXPECT_LT(h.yardSouth, -20.0f);
    EXPECT_GT(houseFront, -20.0f);

    // The hills' goal, where the jeep stops, lies wholly before the yard.
    const auto& goal = cb::scenes::level(4).goal;
    EXPECT_LT(goal.centre.z + goal.size.z * 0.5f, h.yardSouth - 0.25f);
    for (float x = goal.centre.x - goal.size.x * 0.5f; x <= goal.centre.x + goal.size.x * 0.5f; x += 3.0f)
        for (float z = goal.centre.z - goal.size.z * 0.5f; z <= goal.centre.z + goal.size.z * 0.5f; z += 3.0f)
            EXPECT_FALSE(solidOfHideout(down({x, 0, z}))) << x << " " << z;
}

// The road to the hills stops at the yard: no asphalt or marking runs under the house or a wall,
// and the apron before the gate reaches the opening, so the drive leads to the gate.
TEST_F(Courses, TheRoadsDressingStopsAtTheHideoutsWallsAndLeadsToItsGate) {
    const std::vector<cb::Bounds> road = roadPlan();
    ASSERT_GT(road.size(), 50u);
    std::vector<cb::BoxCollider*> solids;
    named("Hideout").componentsInDescendants(solids);
    ASSERT_EQ(solids.size(), 6u);  // the house and five stretches of wall
    for (const cb::BoxCollider* c : solids) {
        const glm::vec3 at = c->object().transform().position(), half = c->size * 0.5f;
        const cb::Bounds solid{at - half, at + half};
        for (const cb::Bounds& r : road)
            EXPECT_FALSE(overlapsOnTheGround(r, solid))
                << c->object().name() << " stands on the road's dressing at x " << r.center().x << ", z " << r.center().z;
    }
    const auto& h = kHideoutHouse;
    auto paved = [&](float x, float z) {
        for (const cb::Bounds& r : road)
            if (r.min.x <= x && x <= r.max.x && r.min.z <= z && z <= r.max.z) return true;
        return false;
    };
    for (float x = h.gapWest + 0.5f; x < h.gapEast; x += 1.0f)
        EXPECT_TRUE(paved(x, h.yardSouth - 0.6f)) << "no road before the gate at x " << x;
    EXPECT_TRUE(paved(180.0f, -60.0f)) << "the hills road at the goal";
}

// The story of levels 2 and 7 plays in the cell wing, not on open ground: its people, points,
// doors and cameras stand inside the wing's walls, the walkers' paths cross none of its solids
// (nor the compound's), and the yard gate swings in the opening of the compound's south wall,
// with the jeep handed over in the yard before it.
TEST_F(Courses, TheCellBlockStoryPlaysInsideTheCellWingAndOutThroughItsYardGate) {
    play(2);
    const auto& w = cb::scenes::kCellWing;
    cb::SceneObject& set = *cb::game::GameManager_KW3::instance->level.at(1);
    std::vector<cb::BoxCollider*> solids, wing, compound;
    named("Cell Wing").componentsInDescendants(wing);
    named("Prison Compound Solids").componentsInDescendants(compound);
    ASSERT_GE(wing.size(), 7u);
    solids.insert(solids.end(), wing.begin(), wing.end());
    solids.insert(solids.end(), compound.begin(), compound.end());
    auto within = [&](glm::vec3 p) { return p.x > w.west && p.x < w.east && p.z > w.south && p.z < -34.0f; };
    auto blocked = [&](glm::vec3 p) -> std::string {  // a solid within a figure's reach of (x, z)
        for (const cb::BoxCollider* c : solids) {
            const glm::vec3 at = c->object().transform().position(), half = c->size * 0.5f + glm::vec3(0.3f);
            if (std::abs(p.x - at.x) < half.x && std::abs(p.z - at.z) < half.z) return c->object().name();
        }
        return "";
    };
    std::vector<cb::SceneObject*> placed;
    engine.forEachObject([&](cb::SceneObject& o) {
        for (const cb::SceneObject* p = &o; p; p = p->parent())
            if (p == &set) return placed.push_back(&o);
    });
    int checked = 0;
    for (cb::SceneObject* po : placed) {
        cb::SceneObject& o = *po;
        const cb::Transform* t = &o.transform();
        const bool storyPiece = o.getComponent<cb::Collider>() || o.getComponent<cb::Camera>() ||
                                o.getComponent<cb::WaypointMover>() || o.name().rfind("Cell Door", 0) == 0 ||
                                o.name() == "Yard Gate";
        if (!storyPiece) continue;
        ++checked;
        EXPECT_TRUE(within(t->position())) << o.name() << " stands outside the wing";
        if (auto* mover = o.getComponent<cb::WaypointMover>()) {
            glm::vec3 from = t->position();
            for (glm::vec3 to : mover->points) {
                for (float f = 0.0f; f <= 1.0f; f += 0.02f) {
                    const glm::vec3 p = from + (to - from) * f;
                    EXPECT_EQ(blocked(p), "") << o.name() << " walks into it at x " << p.x << ", z " << p.z;
                }
                from = to;
            }
        }
    }
    EXPECT_GE(checked, 11);

    // The gate's panel (4 m from its hinge) fills the wall's opening, and nothing solid stands in it.
    const glm::vec3 hinge = named("Yard Gate").transform().position();
    EXPECT_NEAR(hinge.z, -35.0f, 0.01f);
    EXPECT_GE(hinge.x, w.gateWest);
    EXPECT_LE(hinge.x + 4.0f, w.gateEast);
    for (float x = w.gateWest + 0.35f; x < w.gateEast - 0.3f; x += 0.5f)
        EXPECT_EQ(blocked({x, 0, -35.0f}), "") << "the opening is walled up at x " << x;
    const glm::vec3 jeep = named("Jeep Prison Exit").transform().position();
    EXPECT_GT(jeep.z, -34.0f) << "the jeep waits in the yard";
    EXPECT_LT(glm::distance(glm::vec2(jeep.x, jeep.z), glm::vec2(hinge.x + 2.0f, hinge.z)), 10.0f);
    EXPECT_EQ(blocked(jeep), "");
}

}  // namespace
