// Trigger contacts: the order of exit and enter within one step, and what counts as inside.
#include <functional>

#include "physics/physics_fixture.hpp"

namespace physicstest {

namespace {

using Strings = std::vector<std::string>;

struct Contacts : cbtest::EngineFixture {
    cb::SceneObject* body = nullptr;
    // A small kinematic box: triggers only hear objects with a rigid body.
    void addBody(cb::Scene& s, glm::vec3 at) {
        body = &box(s, "Body", at, {0.5f, 0.5f, 0.5f}, 1.0f, true);
        body->addComponent<ContactLog>();
    }
    const Strings& heard(const std::string& name) { return engine.activeScene()->find(name)->getComponent<ContactLog>()->events; }
};

TEST_F(Contacts, CrossingIntoATouchingTriggerInOneStepExitsBeforeItEnters) {
    start([&](cb::Scene& s) {
        triggerZone(s, "A", {0, 0, 0}, {2, 2, 2}).addComponent<ContactLog>();
        triggerZone(s, "B", {2, 0, 0}, {2, 2, 2}).addComponent<ContactLog>();  // face to face at x = 1
        addBody(s, {0.5f, 0, 0});
    });
    frames(3);
    ASSERT_EQ(heard("Body"), Strings{"trigger+ A"});
    body->transform().setPosition({1.5f, 0, 0});  // wholly inside B now, clear of A
    frames(2);
    EXPECT_EQ(heard("Body"), (Strings{"trigger+ A", "trigger- A", "trigger+ B"}));
    EXPECT_EQ(heard("A"), (Strings{"trigger+ Body", "trigger- Body"}));
    EXPECT_EQ(heard("B"), Strings{"trigger+ Body"});
    // And back the other way in one step.
    body->transform().setPosition({0.5f, 0, 0});
    frames(2);
    EXPECT_EQ(heard("Body"), (Strings{"trigger+ A", "trigger- A", "trigger+ B", "trigger- B", "trigger+ A"}));
}

struct InsideCase {
    const char* name;
    std::function<void(cb::Scene&)> trigger;  // one trigger object named "Zone"
    glm::vec3 body;                           // where the body stands
    bool ball;                                // a ball of radius 0.25, else a box of edge 0.5
    bool inside;
};

cb::SceneObject& sphereZone(cb::Scene& s) {
    auto& o = s.createObject("Zone");
    auto& c = o.addComponent<cb::SphereCollider>();
    c.radius = 1.0f;
    c.isTrigger = true;
    return o;
}

cb::SceneObject& capsuleZone(cb::Scene& s) {
    auto& o = s.createObject("Zone");
    auto& c = o.addComponent<cb::CapsuleCollider>();
    c.radius = 0.5f;
    c.height = 2.0f;
    c.isTrigger = true;
    return o;
}

void turnedBoxZone(cb::Scene& s) { triggerZone(s, "Zone", {0, 0, 0}, {2, 2, 2}).transform().setEulerAngles({0, 45, 0}); }

// In every "outside" row the two bounding boxes overlap: only contact counts. A ball beside the
// capsule even gets a contact point, 0.003 away, which must not count either.
const float kDiag = 0.70710678f;
const std::vector<InsideCase> kInside = {
    {"SphereFaceOverlapping", sphereZone, {1.24f, 0, 0}, false, true},
    {"SphereFaceApartByAHair", sphereZone, {1.253f, 0, 0}, false, false},
    {"SphereBoxCorner", sphereZone, {1.05f, 1.05f, 0}, false, false},  // 0.13 apart
    {"SphereDiagonalInside", sphereZone, {0.7f, 0.7f, 0}, false, true},
    {"TurnedBoxCorner", turnedBoxZone, {1.2f, 0, 1.2f}, false, false},
    {"TurnedBoxTip", turnedBoxZone, {1.4f, 0, 0}, false, true},
    {"CapsuleBallApartByAHair", capsuleZone, {0.753f * kDiag, 0, 0.753f * kDiag}, true, false},
    {"CapsuleBallOverlapping", capsuleZone, {0.74f * kDiag, 0, 0.74f * kDiag}, true, true},
};

struct InsideTest : Contacts, ::testing::WithParamInterface<InsideCase> {};

TEST_P(InsideTest, ATriggerCountsABodyInsideOnlyAtContact) {
    const InsideCase& c = GetParam();
    start([&](cb::Scene& s) {
        c.trigger(s);
        s.find("Zone")->addComponent<ContactLog>();
        if (c.ball) {
            body = &s.createObject("Body");
            body->transform().setLocalPosition(c.body);
            body->addComponent<cb::SphereCollider>().radius = 0.25f;
            body->addComponent<cb::RigidBody>(cb::RigidBodyDef{.isKinematic = true});
            body->addComponent<ContactLog>();
        } else {
            addBody(s, c.body);
        }
    });
    frames(5);
    EXPECT_EQ(heard("Zone"), c.inside ? Strings{"trigger+ Body"} : Strings{});
    EXPECT_EQ(engine.service<cb::PhysicsWorld>().touchingPairCount(), c.inside ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Shapes, InsideTest, ::testing::ValuesIn(kInside), [](const auto& info) { return std::string(info.param.name); });

}  // namespace

}  // namespace physicstest
