// The physics world: falling and resting, kinematic pushes, forces, contacts, leaving the world.
#include <cstring>

#include "physics_fixture.hpp"

namespace physicstest {

// Registered in this one source file, because the class itself sits in a header that several test
// files include.
CB_REGISTER(ContactLog, cb::Component) {}

using Strings = std::vector<std::string>;

struct PhysicsTest : cbtest::EngineFixture {
    cb::PhysicsWorld& world() { return engine.service<cb::PhysicsWorld>(); }
    // Frames last 1/60 s. Adding 0.5 before the cast rounds to the nearest frame, so a product
    // just under a whole number loses none: 1.5 s gives 90.5, cut to 90.
    void seconds(double s) { frames(static_cast<int>(s * 60.0 + 0.5)); }
};

TEST_F(PhysicsTest, BodyFallsAndComesToRestOnEachKindOfGround) {
    for (const char* kind : {"box", "mesh"}) {
        SCOPED_TRACE(kind);
        cb::SceneObject* crate = nullptr;
        cb::SceneObject* ball = nullptr;
        start(
            [&](cb::Scene& s) {
                if (std::string(kind) == "box") {
                    ground(s);
                } else {
                    // The grid stays at the origin while the box ground is sunk by half its
                    // thickness. Both surfaces end at y = 0, so one set of expected heights serves
                    // both kinds.
                    auto& g = s.createObject("Ground");
                    g.addComponent<cb::MeshCollider>().makeGrid(8, 8, 10.0f);
                }
                crate = &box(s, "Crate", {0, 5, 0}, {1, 1, 1}, 10.0f);
                ball = &s.createObject("Ball");
                ball->transform().setLocalPosition({3, 8, 0});
                ball->addComponent<cb::SphereCollider>().radius = 0.5f;
                ball->addComponent<cb::RigidBody>();
            },
            kind);
        seconds(0.5);
        EXPECT_LT(crate->transform().position().y, 4.0f) << "it falls";
        EXPECT_LT(crate->getComponent<cb::RigidBody>()->velocity().y, -1.0f);
        seconds(4.0);
        EXPECT_NEAR(crate->transform().position().y, 0.5f, 0.05f);
        EXPECT_NEAR(ball->transform().position().y, 0.5f, 0.05f);
        EXPECT_LT(glm::length(crate->getComponent<cb::RigidBody>()->velocity()), 0.05f);
        const glm::vec3 up = crate->transform().up();
        EXPECT_GT(up.y, 0.999f) << "a box dropped flat lands flat";
    }
}

TEST_F(PhysicsTest, KinematicBodyMovedByItsTransformPushesADynamicOne) {
    cb::SceneObject *pusher = nullptr, *crate = nullptr;
    start([&](cb::Scene& s) {
        ground(s);
        pusher = &box(s, "Pusher", {-3, 0.5f, 0}, {1, 1, 1}, 1.0f, true);
        crate = &box(s, "Crate", {0, 0.5f, 0}, {1, 1, 1}, 1.0f);
    });
    seconds(0.5);
    const float crateX = crate->transform().position().x;
    EXPECT_NEAR(crateX, 0.0f, 0.01f);
    // 120 moves of 0.05 take the pusher from -3 to 3. Its front face starts at -2.5 and meets the
    // crate's face at -0.5 after 40 of them. It ends at 3.5, so the crate's centre should be near
    // 4 or beyond, and the bound of 3.5 leaves slack.
    for (int k = 0; k < 120; ++k) {  // 3 units per second for two seconds
        pusher->transform().setPosition(pusher->transform().position() + glm::vec3(0.05f, 0, 0));
        frames(1);
    }
    EXPECT_NEAR(pusher->transform().position().x, 3.0f, 1e-3f) << "physics never moves a kinematic body";
    EXPECT_GT(crate->transform().position().x, 3.5f) << "pushed ahead of the pusher";
    EXPECT_NEAR(crate->transform().position().z, 0.0f, 0.2f);
}

TEST_F(PhysicsTest, ForcesActInWorldOrLocalAxesAndFlagsChangeAtRunTime) {
    cb::RigidBody *a = nullptr, *b = nullptr, *floater = nullptr;
    start([&](cb::Scene& s) {
        for (auto* p : {&a, &b}) {
            auto& o = box(s, p == &a ? "A" : "B", {p == &a ? -5.0f : 5.0f, 10, 0}, {1, 1, 1}, 2.0f);
            o.transform().setLocalEulerAngles({0, 90, 0});  // local +Z is world +X
            *p = o.getComponent<cb::RigidBody>();
            (*p)->setAffectedByGravity(false);
        }
        floater = box(s, "Floater", {0, 10, 20}, {1, 1, 1}, 1.0f, true).getComponent<cb::RigidBody>();
    });
    frames(2);
    // 2 kg, 20 N for one 0.02 s step: 0.2 m/s.
    engine.clock().fixedAccumulator = 0;
    // With the accumulator emptied, the first frame brings 0.0167 s, too little for a step, and
    // the second makes it 0.0333 s, enough for one. A remainder from earlier frames could let a
    // second step in and spoil the exact speed: 20 N / 2 kg * 0.02 s = 0.2.
    a->addForce({0, 0, 20});
    b->addLocalForce({0, 0, 20});
    frames(2);  // 1/30 s: exactly one fixed step
    EXPECT_NEAR(a->velocity().z, 0.2f, 1e-4f);
    EXPECT_NEAR(a->velocity().x, 0.0f, 1e-4f);
    EXPECT_NEAR(b->velocity().x, 0.2f, 1e-4f);
    EXPECT_NEAR(b->velocity().z, 0.0f, 1e-4f);
    a->addLocalTorque({0, 1, 0});
    // The 0.0133 s left over and two more frames make 0.0467 s, enough for two steps, so only the
    // sign of the spin is checked.
    frames(2);
    EXPECT_GT(a->angularVelocity().y, 0.0f);

    // Kinematic through the by-name property, then let go: it falls.
    const float y0 = floater->object().transform().position().y;
    seconds(1.0);
    EXPECT_EQ(floater->object().transform().position().y, y0);
    // The flag is written through the type's field table instead of setKinematic(). The fall that
    // follows shows that the write reaches the simulated body and not just a stored value.
    const cb::FieldInfo* f = floater->type().field("isKinematic");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->set(*floater, cb::Value::ofBool(false)), "");
    seconds(1.0);
    EXPECT_LT(floater->object().transform().position().y, y0 - 3.0f);
}

TEST_F(PhysicsTest, GameCodeMovingADynamicBodyTeleportsIt) {
    cb::SceneObject* crate = nullptr;
    start([&](cb::Scene& s) {
        ground(s);
        crate = &box(s, "Crate", {0, 0.5f, 0}, {1, 1, 1}, 1.0f);
    });
    seconds(1.0);
    crate->transform().setPosition({20, 3, -4});
    // One frame may already contain a fixed step in which gravity pulls, so only x and z are
    // compared with the new place.
    frames(1);
    EXPECT_NEAR(crate->transform().position().x, 20.0f, 1e-3f);
    EXPECT_NEAR(crate->transform().position().z, -4.0f, 1e-3f);
    seconds(2.0);
    EXPECT_NEAR(crate->transform().position().y, 0.5f, 0.05f) << "and it falls from there";
}

TEST_F(PhysicsTest, TriggerEnterAndExitArriveOnceOnBothSidesNamingTheOther) {
    cb::SceneObject *zone = nullptr, *walker = nullptr;
    start([&](cb::Scene& s) {
        ground(s);
        // The zone's lower face lies on the ground, but neither has a body, so that contact adds
        // nothing to its log. The walker's underside is at 0.75, clear of the ground, so its log
        // holds no hit either.
        zone = &triggerZone(s, "Zone", {0, 1, 0}, {2, 2, 2});
        zone->addComponent<ContactLog>();
        walker = &box(s, "Walker", {-4, 1, 0}, {0.5f, 0.5f, 0.5f}, 1.0f, true);
        walker->addComponent<ContactLog>();
    });
    // 160 moves of 0.05 carry the walker from -4 to 4. With half widths of 1 and 0.25 the two
    // overlap while |x| is below 1.25, about 50 frames, so comparing the whole list also catches
    // an enter repeated on a later step.
    for (int k = 0; k < 160; ++k) {  // through the zone and out the other side
        walker->transform().setPosition(walker->transform().position() + glm::vec3(0.05f, 0, 0));
        frames(1);
    }
    EXPECT_EQ(zone->getComponent<ContactLog>()->events, (Strings{"trigger+ Walker", "trigger- Walker"}));
    EXPECT_EQ(walker->getComponent<ContactLog>()->events, (Strings{"trigger+ Zone", "trigger- Zone"}));
}

TEST_F(PhysicsTest, CollisionContactsAndChildCollidersReportToChildAndBody) {
    cb::SceneObject *car = nullptr, *bumper = nullptr, *wall = nullptr, *zone = nullptr;
    start([&](cb::Scene& s) {
        ground(s);
        wall = &s.createObject("Wall");
        wall->transform().setLocalPosition({0, 1, 0});
        wall->addComponent<cb::BoxCollider>().size = {1, 2, 1};
        wall->addComponent<ContactLog>();
        // A dynamic body whose only collider sits on a child; the child carries a trigger too.
        car = &s.createObject("Body");
        car->transform().setLocalPosition({-6, 3, 0});
        car->addComponent<cb::RigidBody>();
        car->addComponent<ContactLog>();
        bumper = &s.createObject("Bumper", car);
        bumper->addComponent<cb::BoxCollider>().size = {1, 1, 1};
        bumper->addComponent<ContactLog>();
        zone = &triggerZone(s, "Zone", {-3, 0.5f, 0}, {1, 1, 4});
        zone->addComponent<ContactLog>();
    });
    // The bumper's underside drops from 2.5 to the ground in about 0.7 s, so the landing is over
    // well before the logs are read.
    seconds(1.5);
    auto* rb = car->getComponent<cb::RigidBody>();
    ASSERT_EQ(bumper->getComponent<cb::BoxCollider>()->attachedBody(), rb);
    EXPECT_EQ(car->getComponent<ContactLog>()->events, (Strings{"hit+ Ground"})) << "landing reaches the body";
    EXPECT_EQ(bumper->getComponent<ContactLog>()->events, (Strings{"hit+ Ground"}));
    car->getComponent<ContactLog>()->events.clear();
    bumper->getComponent<ContactLog>()->events.clear();
    // The bumper's front face, at -5.5, has 2 units to go to the zone and 5 to the wall, so it
    // meets the zone first and the wall after it.
    rb->setVelocity({12, 0, 0});
    seconds(1.0);
    const Strings& seen = bumper->getComponent<ContactLog>()->events;
    EXPECT_NE(std::find(seen.begin(), seen.end(), "trigger+ Zone"), seen.end());
    EXPECT_NE(std::find(seen.begin(), seen.end(), "hit+ Wall"), seen.end());
    EXPECT_EQ(car->getComponent<ContactLog>()->events, seen) << "the body's object hears its child's contacts";
    const Strings& hit = wall->getComponent<ContactLog>()->events;
    ASSERT_FALSE(hit.empty());
    EXPECT_EQ(hit.front(), "hit+ Bumper") << "the other side learns the collider's object";
    const Strings& z = zone->getComponent<ContactLog>()->events;
    ASSERT_FALSE(z.empty());
    EXPECT_EQ(z.front(), "trigger+ Bumper");
}

TEST_F(PhysicsTest, DeactivatingInsideATriggerSendsNoExitAndReactivatingEntersAgain) {
    cb::SceneObject *zone = nullptr, *walker = nullptr;
    start([&](cb::Scene& s) {
        zone = &triggerZone(s, "Zone", {0, 1, 0}, {4, 4, 4});
        zone->addComponent<ContactLog>();
        walker = &box(s, "Walker", {0, 1, 0}, {0.5f, 0.5f, 0.5f}, 1.0f, true);
        walker->addComponent<ContactLog>();
    });
    frames(3);
    ASSERT_EQ(zone->getComponent<ContactLog>()->events, (Strings{"trigger+ Walker"}));
    // The pair is forgotten without an exit: both logs stay as they are while the touching count
    // drops to zero. Coming back makes a new pair, hence a second enter.
    walker->setActive(false);
    frames(10);
    EXPECT_EQ(zone->getComponent<ContactLog>()->events, (Strings{"trigger+ Walker"}));
    EXPECT_EQ(walker->getComponent<ContactLog>()->events, (Strings{"trigger+ Zone"}));
    EXPECT_EQ(world().touchingPairCount(), 0u);
    walker->setActive(true);
    frames(3);
    EXPECT_EQ(zone->getComponent<ContactLog>()->events, (Strings{"trigger+ Walker", "trigger+ Walker"}));
    // Disabling only the collider leaves the world the same way; destroying it too.
    walker->getComponent<cb::BoxCollider>()->setEnabled(false);
    frames(3);
    engine.destroy(*walker);
    frames(3);
    EXPECT_EQ(zone->getComponent<ContactLog>()->events.size(), 2u);
    EXPECT_EQ(world().bodyCount(), 0u);
}

TEST_F(PhysicsTest, ObjectsWithoutABodyNeverReportEachOther) {
    cb::SceneObject* zone = nullptr;
    start([&](cb::Scene& s) {
        ground(s);
        zone = &triggerZone(s, "Zone", {0, 0, 0}, {4, 4, 4});  // sunk into the ground
        zone->addComponent<ContactLog>();
        // The post stands at the origin, inside the zone, so the zone overlaps both the post and
        // the ground. Only the lack of a body on either side keeps its log empty.
        auto& post = s.createObject("Post");
        post.addComponent<cb::BoxCollider>();
    });
    frames(10);
    EXPECT_TRUE(zone->getComponent<ContactLog>()->events.empty());
}

TEST_F(PhysicsTest, RaycastFindsTheNearestSolidColliderAndSkipsTriggers) {
    start([&](cb::Scene& s) {
        ground(s);
        triggerZone(s, "Zone", {0, 3, 0}, {2, 2, 2});
    });
    frames(1);
    // The zone's top is 6 units down the ray and the ground's is 10. The default call must pass
    // through the zone; with the flag set the zone is nearer and wins; a reach of 5 stops short of
    // both.
    auto hit = world().raycast({0, 10, 0}, {0, -1, 0}, 100.0f);
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->object->name(), "Ground");
    EXPECT_NEAR(hit->distance, 10.0f, 1e-3f);
    EXPECT_NEAR(hit->normal.y, 1.0f, 1e-4f);
    auto withTriggers = world().raycast({0, 10, 0}, {0, -1, 0}, 100.0f, true);
    ASSERT_TRUE(withTriggers.has_value());
    EXPECT_EQ(withTriggers->object->name(), "Zone");
    EXPECT_FALSE(world().raycast({0, 10, 0}, {0, -1, 0}, 5.0f).has_value());
}

// The world pushes only colliders whose Transform changed: a move by script, of the collider's
// own object or of a parent, must still reach it by the next step, each time.
struct MovedCollider {
    const char* name;
    bool trigger;
    // True moves Holder, so Block's local position stays the same and only its world position
    // changes.
    bool moveParent;
};

struct CollidersMovedByScript : PhysicsTest, ::testing::WithParamInterface<MovedCollider> {};

TEST_P(CollidersMovedByScript, ReachTheWorldByTheNextStep) {
    cb::SceneObject* holder = nullptr;
    cb::SceneObject* block = nullptr;
    start([&](cb::Scene& s) {
        holder = &s.createObject("Holder");
        block = &s.createObject("Block", holder);
        block->transform().setLocalPosition({0, 1, 0});
        auto& box = block->addComponent<cb::BoxCollider>();
        box.size = {2, 2, 2};
        box.isTrigger = GetParam().trigger;
    });
    auto hitAt = [&](float x) {
        auto hit = world().raycast({x, 10, 0}, {0, -1, 0}, 100.0f, true);
        return hit && hit->object == block && std::abs(hit->distance - 8.0f) < 1e-3f;
    };
    cb::SceneObject& moved = GetParam().moveParent ? *holder : *block;
    const glm::vec3 home = moved.transform().position();
    frames(3);
    EXPECT_TRUE(hitAt(0));
    for (float x : {20.0f, -35.0f, 0.0f}) {
        SCOPED_TRACE(x);
        moved.transform().setPosition(home + glm::vec3(x, 0, 0));
        frames(3);  // at least one step
        EXPECT_TRUE(hitAt(x));
        if (x != 0.0f) {
            EXPECT_FALSE(hitAt(0));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, CollidersMovedByScript,
                         ::testing::Values(MovedCollider{"StaticItself", false, false}, MovedCollider{"StaticByItsParent", false, true},
                                           MovedCollider{"TriggerByItsParent", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsTest, LeavingASceneDropsItsBodiesAndAReloadRepeatsExactly) {
    auto build = [](cb::Scene& s) {
        ground(s);
        // Crates of edge 1 start 1.1 apart in height, each shifted a little sideways, so they drop
        // into a leaning stack. Where Crate4 ends depends on the contacts below it, which makes it
        // a sensitive probe for a repeat.
        for (int k = 0; k < 5; ++k) box(s, "Crate" + std::to_string(k), {0.1f * k, 1.0f + 1.1f * k, 0.05f * k}, {1, 1, 1}, 1.0f);
    };
    engine.addScene("Stack", build);
    engine.addScene("Empty", [](cb::Scene&) {});
    auto run = [&] {
        engine.loadScene("Stack");
        engine.applySceneSwitch();
        seconds(2.0);
        return engine.activeScene()->find("Crate4")->transform().position();
    };
    const glm::vec3 first = run();
    EXPECT_EQ(world().bodyCount(), 5u);
    engine.loadScene("Empty");
    engine.applySceneSwitch();
    EXPECT_EQ(world().bodyCount(), 0u);
    EXPECT_EQ(world().colliderCount(), 0u);
    const glm::vec3 second = run();
    // Compares bits, so no tolerance hides a difference left behind by the first load.
    EXPECT_EQ(std::memcmp(&first, &second, sizeof first), 0);
}

}  // namespace physicstest
