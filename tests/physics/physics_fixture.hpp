/*
 * Builds small scenes from named objects and records the contacts those objects receive as
 * strings. A test's scene callback calls the builders, which place each object in its parent's
 * space and return it so that more components can be attached. As frames run, the contact
 * callbacks append to the recorder's list in order of arrival, and the test compares that list
 * with the one it expects.
 */
#pragma once
// Shared pieces of the physics tests: a contact recorder and quick scene-building helpers.
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "platform/core/scene_object.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/physics/rigid_body.hpp"
#include "support/engine_fixture.hpp"

namespace physicstest {

// Records every contact its object receives as "kind other".
class ContactLog : public cb::Component {
    CB_CLASS(ContactLog)
    std::vector<std::string> events;
    void onTriggerBegin(const cb::Contact& c) override { events.push_back("trigger+ " + c.otherObject().name()); }
    void onTriggerEnd(const cb::Contact& c) override { events.push_back("trigger- " + c.otherObject().name()); }
    void onCollisionBegin(const cb::Contact& c) override { events.push_back("hit+ " + c.otherObject().name()); }
    void onCollisionEnd(const cb::Contact& c) override { events.push_back("hit- " + c.otherObject().name()); }
};

// The box is 1 thick and centred at y = -0.5, so its top face is y = 0.
inline cb::SceneObject& ground(cb::Scene& s, float half = 200.0f) {
    auto& g = s.createObject("Ground");
    g.transform().setLocalPosition({0, -0.5f, 0});
    g.addComponent<cb::BoxCollider>().size = {2 * half, 1, 2 * half};
    return g;
}

inline cb::SceneObject& box(cb::Scene& s, const std::string& name, glm::vec3 at, glm::vec3 size, float mass,
                            bool kinematic = false, cb::SceneObject* parent = nullptr) {
    auto& o = s.createObject(name, parent);
    o.transform().setLocalPosition(at);
    o.addComponent<cb::BoxCollider>().size = size;
    cb::RigidBodyDef def;
    def.mass = mass;
    def.isKinematic = kinematic;
    o.addComponent<cb::RigidBody>(def);
    return o;
}

// It has no rigid body, so it reports only objects that have one.
inline cb::SceneObject& triggerZone(cb::Scene& s, const std::string& name, glm::vec3 at, glm::vec3 size) {
    auto& o = s.createObject(name);
    o.transform().setLocalPosition(at);
    auto& c = o.addComponent<cb::BoxCollider>();
    c.size = size;
    c.isTrigger = true;
    return o;
}

}  // namespace physicstest
