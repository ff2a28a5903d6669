/*
 * Checks how a scene object's local pose, its parents' poses and its world pose fit together. The
 * first tests set poses on a small parent and child tree and compare the results with values
 * worked out by hand. The later ones compare two ways to the same result: a cached pose against
 * one multiplied up the parents, a look-at with a memo against one without, and a rotation read
 * alone against the ordinary read. Those comparisons are made on the bits, so a result that is
 * merely close fails. Their tables of changes are cumulative: each row starts from the poses the
 * row before it left, so the order of rows matters.
 */
#include <cstring>
#include <functional>
#include <utility>
#include <vector>

#include <glm/gtc/epsilon.hpp>

#include "support/engine_fixture.hpp"

namespace {

// Compares component by component, so Euler angles must come back as the same triple, not just as
// an equal rotation: 360 does not pass for 0.
void expectNear(glm::vec3 a, glm::vec3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

// The scene is started in the constructor, so both pointers are set before a test body runs.
// GoogleTest builds a new fixture for each test, so no pose carries over from one to the next.
struct Transforms : cbtest::EngineFixture {
    cb::SceneObject* parent = nullptr;
    cb::SceneObject* child = nullptr;
    Transforms() {
        start([this](cb::Scene& s) {
            parent = &s.createObject("parent");
            child = &s.createObject("child", parent);
        });
    }
};

TEST_F(Transforms, ChildWorldPoseFollowsTheParent) {
    parent->transform().setLocalPosition({10, 0, 0});
    parent->transform().setLocalEulerAngles({0, 90, 0});
    parent->transform().setLocalScale({2, 2, 2});
    child->transform().setLocalPosition({0, 0, 1});
    expectNear(child->transform().position(), {12, 0, 0});  // +Z turned to +X, scaled by 2
    child->transform().setPosition({10, 4, 0});
    // The parent's pose is undone in reverse: the offset from (10, 0, 0) is (0, 4, 0), a turn
    // about Y leaves it alone, and dividing by the scale of 2 gives (0, 2, 0).
    expectNear(child->transform().localPosition(), {0, 2, 0});
    // The child has no rotation of its own, so its world angles are the parent's.
    expectNear(child->transform().eulerAngles(), {0, 90, 0});
}

// Different angle triples can name one rotation, so the angles read back need not equal those
// given. What must hold is that setting them again gives the same rotation.
TEST_F(Transforms, EulerAnglesRoundTrip) {
    const glm::vec3 cases[] = {{0, 0, 0}, {30, 45, 60}, {350, 10, 5}, {10, 200, 300}, {89, 0, 0}, {0, 359, 0}};
    for (glm::vec3 e : cases) {
        cb::Transform& t = child->transform();
        t.setLocalEulerAngles(e);
        const glm::quat q = t.localRotation();
        t.setLocalEulerAngles(t.localEulerAngles());
        // q and -q are the same rotation, so the dot product may be 1 or -1; the absolute value
        // accepts both.
        EXPECT_NEAR(std::abs(glm::dot(q, t.localRotation())), 1.0f, 1e-5f) << e.x << "," << e.y << "," << e.z;
    }
    // Yaw alone is the heading: Y comes back as given, X and Z stay 0.
    child->transform().setLocalEulerAngles({0, 135, 0});
    expectNear(child->transform().localEulerAngles(), {0, 135, 0}, 1e-3f);
}

// The 90 degree turns make the order visible, because each other order of the same angles would
// send an axis elsewhere.
TEST_F(Transforms, RollThenPitchThenYaw) {
    cb::Transform& t = parent->transform();
    t.setEulerAngles({90, 90, 0});  // pitch down, then turn right: forward ends up -Y
    expectNear(t.forward(), {0, -1, 0});
    t.setEulerAngles({0, 90, 90});  // roll first leaves forward alone
    expectNear(t.forward(), {1, 0, 0});
    // Up starts at +Y, the roll about Z takes it to -X, and the yaw that takes +Z to +X then takes
    // -X to +Z.
    expectNear(t.up(), {0, 0, 1});
}

TEST_F(Transforms, LookAtPointsForwardAtTheTargetWithWorldUp) {
    cb::Transform& t = child->transform();
    // With the parent turned, the child's local and world rotations differ, so a look-at that
    // stored the world rotation as the local one would miss by 45 degrees.
    parent->transform().setEulerAngles({0, 45, 0});
    t.setPosition({1, 1, 1});
    t.lookAt({1, 1, 11});
    expectNear(t.forward(), {0, 0, 1});
    expectNear(t.up(), {0, 1, 0});
    t.lookAt({4, 5, 1});
    // From (1, 1, 1) to (4, 5, 1) is (3, 4, 0), of length 5, so forward is (0.6, 0.8, 0).
    expectNear(t.forward(), glm::normalize(glm::vec3(3, 4, 0)));
    EXPECT_NEAR(t.right().y, 0.0f, 1e-5f);  // no roll
}

TEST_F(Transforms, ReparentingKeepsTheWorldPoseWhenAsked) {
    parent->transform().setLocalPosition({5, 0, 0});
    child->transform().setLocalPosition({1, 0, 0});
    // With true the local position is rewritten to hold the world one: 5 + 1 = 6 becomes the local
    // X of the new root.
    child->setParent(nullptr, true);
    expectNear(child->transform().position(), {6, 0, 0});
    child->setParent(parent, false);
    // With false the local position of 6 is kept and read under the parent again, giving 5 + 6 =
    // 11.
    expectNear(child->transform().position(), {11, 0, 0});
}

// What the parents give when walked on every read, as before the world pose was cached.
glm::mat4 walkedMatrix(const cb::Transform& t) {
    return t.parent() ? walkedMatrix(*t.parent()) * t.localMatrix() : t.localMatrix();
}
glm::quat walkedRotation(const cb::Transform& t) {
    // Normalizes at each level below the root. Rounding depends on where this is done, so the
    // bitwise comparison holds only for a cached rotation that comes out of equivalent steps.
    return t.parent() ? glm::normalize(walkedRotation(*t.parent()) * t.localRotation()) : t.localRotation();
}
glm::vec3 walkedPosition(const cb::Transform& t) {
    // A root returns its local position untouched; below that, the parent's whole matrix is
    // applied, so the scale and turn of the ancestors count too.
    return t.parent() ? glm::vec3(walkedMatrix(*t.parent()) * glm::vec4(t.localPosition(), 1.0f)) : t.localPosition();
}

// Each change is made after every pose was read (so each is cached); then every cached pose must
// equal the walked one, bit for bit, however far up the change was.
TEST_F(Transforms, CachedWorldPosesFollowEveryChangeAboveThem) {
    // A third level shows that a change at the top reaches past the direct child. The separate
    // root is given a pose of its own so that moving the child under it matters.
    cb::SceneObject& grandchild = engine.activeScene()->createObject("grandchild", child);
    cb::SceneObject& other = engine.activeScene()->createObject("other");
    other.transform().setLocalPosition({-3, 7, 2});
    other.transform().setLocalEulerAngles({10, 20, 30});
    grandchild.transform().setLocalPosition({0.5f, 1, -2});
    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"parent moved", [&] { parent->transform().setLocalPosition({4, 1, -3}); }},
        {"parent turned", [&] { parent->transform().setLocalEulerAngles({0, 75, 10}); }},
        {"parent scaled", [&] { parent->transform().setLocalScale({2, 0.5f, 3}); }},
        {"child placed in world", [&] { child->transform().setPosition({1, 2, 3}); }},
        {"child turned in world", [&] { child->transform().setEulerAngles({5, 40, 0}); }},
        {"parent placed in world", [&] { parent->transform().setPosition({-8, 0, 1}); }},
        {"child moved under another", [&] { child->setParent(&other, true); }},
        {"new parent turned", [&] { other.transform().setLocalRotation(cb::quatFromEuler({0, -60, 0})); }},
        {"child made a root", [&] { child->setParent(nullptr, false); }},
        {"grandchild looks at a point", [&] { grandchild.transform().lookAt({10, 0, 10}); }},
    };
    const std::vector<const cb::Transform*> all = {&parent->transform(), &child->transform(),
                                                   &grandchild.transform(), &other.transform()};
    for (const auto& [what, change] : changes) {
        SCOPED_TRACE(what);
        // Without these reads a pose could be worked out for the first time after the change, and
        // a stale cached one would go unnoticed.
        for (const cb::Transform* t : all) (void)t->worldMatrix(), (void)t->rotation();
        change();
        for (const cb::Transform* t : all) {
            const glm::mat4 m = t->worldMatrix(), walked = walkedMatrix(*t);
            const glm::quat q = t->rotation(), walkedQ = walkedRotation(*t);
            const glm::vec3 p = t->position(), walkedP = walkedPosition(*t);
            // memcmp is stricter than ==: it also tells 0 from -0. The values are copied into
            // locals first to have bytes to compare.
            EXPECT_EQ(std::memcmp(&m, &walked, sizeof m), 0) << t->describe();
            EXPECT_EQ(std::memcmp(&q, &walkedQ, sizeof q), 0) << t->describe();
            EXPECT_EQ(std::memcmp(&p, &walkedP, sizeof p), 0) << t->describe();
        }
    }
}

// A remembered look-at must turn the object exactly as a fresh one would, whatever changed in
// between; each case is applied to two twin trees, one of them looking with the memo.
TEST_F(Transforms, ARememberedLookAtTurnsAsAFreshOne) {
    cb::Scene& s = *engine.activeScene();
    cb::SceneObject& otherParent = s.createObject("other parent");
    cb::SceneObject& twinParent = s.createObject("twin parent");
    cb::SceneObject& twin = s.createObject("twin", &twinParent);
    cb::SceneObject& twinOther = s.createObject("twin other parent");
    glm::vec3 point{3, 1, 8};
    glm::vec3 up{0, 1, 0};
    cb::LookAtMemo memo;
    // Each change runs twice, once per tree, while point and up are shared by both. The changes
    // therefore set fixed values and never add to the old ones, so the second run alters nothing
    // for the first tree. The first row meets an empty memo; the last is the one that repeats a
    // look-at with nothing changed since.
    const std::vector<std::pair<const char*, std::function<void(cb::SceneObject&, cb::SceneObject&, cb::SceneObject&)>>> cases = {
        {"nothing changed", [](auto&, auto&, auto&) {}},
        {"turned by someone else", [](auto&, auto& c, auto&) { c.transform().setLocalEulerAngles({0, 90, 0}); }},
        {"the point moved", [&](auto&, auto&, auto&) { point = {-4, 2, 5}; }},
        {"the parent turned about the object", [](auto& p, auto&, auto&) { p.transform().setLocalEulerAngles({0, 30, 0}); }},
        {"the parent moved", [](auto& p, auto&, auto&) { p.transform().setLocalPosition({1, 0, 2}); }},
        {"another up", [&](auto&, auto&, auto&) { up = {1, 1, 0}; }},
        {"under a parent posed alike",
         [](auto& p, auto& c, auto& o) {
             // The new parent takes the old one's position and rotation, so the child's world pose
             // stays put while its parent is another object. The next row turns that new parent,
             // which a memo still tied to the old one would miss.
             o.transform().setLocalPosition(p.transform().localPosition());
             o.transform().setLocalRotation(p.transform().localRotation());
             c.setParent(&o, false);
         }},
        {"the other parent turned", [](auto&, auto&, auto& o) { o.transform().setLocalEulerAngles({10, -50, 0}); }},
        {"made a root", [](auto&, auto& c, auto&) { c.setParent(nullptr, false); }},
        {"nothing changed at the root", [](auto&, auto&, auto&) {}},
    };
    for (const auto& [what, change] : cases) {
        SCOPED_TRACE(what);
        change(*parent, *child, otherParent);
        change(twinParent, twin, twinOther);
        child->transform().lookAt(point, up, memo);
        twin.transform().lookAt(point, up);
        // Local rotations are compared because they are what a look-at has to change when the
        // parent turns, even if the target and the object's position stay the same.
        const glm::quat a = child->transform().localRotation(), b = twin.transform().localRotation();
        EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0);
    }
}

// Read before the world matrix is worked out, the rotation has the bits a full refresh gives.
TEST_F(Transforms, ARotationReadAloneIsTheRefreshedOne) {
    cb::Scene& s = *engine.activeScene();
    cb::SceneObject& twinParent = s.createObject("twin parent");
    cb::SceneObject& twin = s.createObject("twin", &twinParent);
    // The rows separate changes that affect the rotation, on the object or above it, from a move
    // that does not. Both trees get the same change, so the twin can supply the expected value.
    const std::vector<std::pair<const char*, std::function<void(cb::SceneObject&, cb::SceneObject&)>>> cases = {
        {"turned", [](auto&, auto& c) { c.transform().setLocalEulerAngles({12, 71, -33}); }},
        {"the parent turned", [](auto& p, auto&) { p.transform().setLocalEulerAngles({-40, 17, 5}); }},
        {"moved only", [](auto&, auto& c) { c.transform().setLocalPosition({1, 2, 3}); }},
        {"nothing changed", [](auto&, auto&) {}},
        {"turned at the root",
         [](auto&, auto& c) {
             c.setParent(nullptr, true);
             c.transform().setLocalEulerAngles({3, -120, 8});
         }},
    };
    for (const auto& [what, change] : cases) {
        SCOPED_TRACE(what);
        change(*parent, *child);
        change(twinParent, twin);
        // The lone read has to come first on the child: the full read two lines down could
        // otherwise leave a finished rotation for it to return.
        const glm::quat a = child->transform().rotationAlone(), b = twin.transform().rotation();
        EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0);
        // The ordinary read afterwards must agree too, so the early read has not left anything
        // behind that alters it.
        const glm::quat c = child->transform().rotation();
        EXPECT_EQ(std::memcmp(&a, &c, sizeof a), 0);
    }
}

}  // namespace
