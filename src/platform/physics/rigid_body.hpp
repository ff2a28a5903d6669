#pragma once
// A body the physics world moves (dynamic) or that follows its Transform (kinematic).
// Its shape is every non-trigger collider on its object and on descendants that carry no
// rigid body of their own. The body's frame is its object's origin, which is also its centre
// of mass.
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "platform/core/component.hpp"

class btRigidBody;

namespace cb {

class PhysicsWorld;

// Defaults of a new body; scene builders may pass one to configure().
struct RigidBodyDef {
    float mass = 1.0f;
    bool isKinematic = false;
    bool affectedByGravity = true;
    float linearDamping = 0.0f;   // fraction of velocity lost per second
    float angularDamping = 0.05f;
    bool freezeRotation = false;  // characters that must stay upright
};

class RigidBody : public Component {
    CB_CLASS(RigidBody)
    RigidBody() = default;
    explicit RigidBody(const RigidBodyDef& def) : def_(def) {}

    void configure(const RigidBodyDef& def);
    const RigidBodyDef& def() const { return def_; }

    float mass() const { return def_.mass; }
    void setMass(float mass);
    bool isKinematic() const { return def_.isKinematic; }
    void setKinematic(bool kinematic);
    bool affectedByGravity() const { return def_.affectedByGravity; }
    void setAffectedByGravity(bool on);
    float linearDamping() const { return def_.linearDamping; }
    void setLinearDamping(float d);
    float angularDamping() const { return def_.angularDamping; }
    void setAngularDamping(float d);
    bool freezeRotation() const { return def_.freezeRotation; }
    void setFreezeRotation(bool on);

    // World-space velocities; zero outside the world. A kinematic body reports what its moves imply.
    glm::vec3 velocity() const;
    void setVelocity(glm::vec3 v);
    glm::vec3 angularVelocity() const;  // radians per second
    void setAngularVelocity(glm::vec3 w);

    // Forces and torques act during the next fixed step, then are cleared.
    void addForce(glm::vec3 worldForce);
    void addLocalForce(glm::vec3 localForce);  // in the body's own axes
    void addForceAtPoint(glm::vec3 worldForce, glm::vec3 worldPoint);
    void addTorque(glm::vec3 worldTorque);
    void addLocalTorque(glm::vec3 localTorque);
    void applyImpulse(glm::vec3 worldImpulse);  // an instant change of momentum

    // Body pose as physics sees it (equals the Transform after each step).
    glm::vec3 position() const;
    glm::quat rotation() const;
    // Moves the body at once, velocities kept (a teleport).
    void teleport(glm::vec3 position, const glm::quat& rotation);

    bool isSleeping() const;
    void wakeUp();
    bool inWorld() const { return body_ != nullptr; }

    void onActivate() override;
    void onDeactivate() override;

private:
    friend class PhysicsWorld;
    void changed();  // re-applies the definition in the world before the next step

    RigidBodyDef def_;
    PhysicsWorld* world_ = nullptr;
    btRigidBody* body_ = nullptr;  // owned by the world
};

}  // namespace cb
