/*
 * Splits a rigid body's calls two ways. Definition setters write def_ and then tell the world
 * through changed(), while velocity, force and impulse calls act at once on the Bullet body behind
 * body_. Both world_ and body_ may be null: definition edits are still kept, but pushes are
 * dropped, velocities read zero and the pose comes from the Transform.
 */
#include "platform/physics/rigid_body.hpp"

#include <btBulletDynamicsCommon.h>

#include "platform/core/scene_object.hpp"
#include "platform/physics/bullet_math.hpp"
#include "platform/physics/physics_world.hpp"

namespace cb {

namespace {
// Every push wakes a sleeping body, or it would ignore the change.
btRigidBody* awake(btRigidBody* body) {
    // The true forces activation, as Bullet otherwise skips static and kinematic bodies. A null
    // body passes through, so callers can wake and test in one if.
    if (body) body->activate(true);
    return body;
}
}  // namespace

// Replaces the whole definition with a single notice to the world, where separate setters would
// send one each.
void RigidBody::configure(const RigidBodyDef& def) {
    def_ = def;
    changed();
}

void RigidBody::setMass(float mass) {
    def_.mass = mass;
    changed();
}

void RigidBody::setKinematic(bool kinematic) {
    // An unchanged value stops here, so repeated calls don't mark the body as changed.
    if (def_.isKinematic == kinematic) return;
    def_.isKinematic = kinematic;
    changed();
}

void RigidBody::setAffectedByGravity(bool on) {
    def_.affectedByGravity = on;
    changed();
}

void RigidBody::setLinearDamping(float d) {
    def_.linearDamping = d;
    changed();
}

void RigidBody::setAngularDamping(float d) {
    def_.angularDamping = d;
    changed();
}

void RigidBody::setFreezeRotation(bool on) {
    def_.freezeRotation = on;
    changed();
}

void RigidBody::changed() {
    if (world_) world_->bodyChanged(*this);
}

glm::vec3 RigidBody::velocity() const { return body_ ? toGlm(body_->getLinearVelocity()) : glm::vec3(0.0f); }

// With no Bullet body the value is lost, not stored for later.
void RigidBody::setVelocity(glm::vec3 v) {
    if (btRigidBody* b = awake(body_)) b->setLinearVelocity(toBt(v));
}

glm::vec3 RigidBody::angularVelocity() const { return body_ ? toGlm(body_->getAngularVelocity()) : glm::vec3(0.0f); }

void RigidBody::setAngularVelocity(glm::vec3 w) {
    if (btRigidBody* b = awake(body_)) b->setAngularVelocity(toBt(w));
}

// Bullet sums forces until a step uses them, so a lasting push must be repeated each fixed step.
void RigidBody::addForce(glm::vec3 worldForce) {
    if (btRigidBody* b = awake(body_)) b->applyCentralForce(toBt(worldForce));
}

// The basis only rotates: on a body turned 90 degrees about +Y, local (0, 0, 1) pushes along world
// (1, 0, 0).
void RigidBody::addLocalForce(glm::vec3 localForce) {
    if (btRigidBody* b = awake(body_)) b->applyCentralForce(b->getWorldTransform().getBasis() * toBt(localForce));
}

// Bullet wants the offset from the body's origin in world axes, not a world point. With the origin
// at (2, 0, 0), a point at (2, 0, 1) gives (0, 0, 1), and a force of (0, 10, 0) there adds torque
// (-10, 0, 0).
void RigidBody::addForceAtPoint(glm::vec3 worldForce, glm::vec3 worldPoint) {
    if (btRigidBody* b = awake(body_)) b->applyForce(toBt(worldForce), toBt(worldPoint) - b->getWorldTransform().getOrigin());
}

void RigidBody::addTorque(glm::vec3 worldTorque) {
    if (btRigidBody* b = awake(body_)) b->applyTorque(toBt(worldTorque));
}

void RigidBody::addLocalTorque(glm::vec3 localTorque) {
    if (btRigidBody* b = awake(body_)) b->applyTorque(b->getWorldTransform().getBasis() * toBt(localTorque));
}

// Changes velocity at once, unlike a force: 10 on a mass of 2 adds 5.
void RigidBody::applyImpulse(glm::vec3 worldImpulse) {
    if (btRigidBody* b = awake(body_)) b->applyCentralImpulse(toBt(worldImpulse));
}

glm::vec3 RigidBody::position() const {
    return body_ ? toGlm(body_->getWorldTransform().getOrigin()) : transform().position();
}

glm::quat RigidBody::rotation() const {
    return body_ ? toGlm(body_->getWorldTransform().getRotation()) : transform().rotation();
}

// The Transform is written first, then the world applies the change now instead of at the next
// fixed step.
void RigidBody::teleport(glm::vec3 position, const glm::quat& rotation) {
    transform().setPosition(position);
    transform().setRotation(rotation);
    if (world_) world_->syncBodyNow(*this);
}

// A body still waiting to be put to sleep counts as awake, and so does one without a Bullet body.
bool RigidBody::isSleeping() const { return body_ && body_->getActivationState() == ISLAND_SLEEPING; }

void RigidBody::wakeUp() { awake(body_); }

void RigidBody::onActivate() { engine().service<PhysicsWorld>().add(*this); }

void RigidBody::onDeactivate() {
    if (world_) world_->remove(*this);
}

CB_REGISTER(RigidBody, Component) {
    t.property("mass", [](const RigidBody& b) { return b.mass(); }, [](RigidBody& b, float v) { b.setMass(v); });
    t.property("isKinematic", [](const RigidBody& b) { return b.isKinematic(); }, [](RigidBody& b, bool v) { b.setKinematic(v); });
    t.property("affectedByGravity", [](const RigidBody& b) { return b.affectedByGravity(); },
               [](RigidBody& b, bool v) { b.setAffectedByGravity(v); });
    t.property("linearDamping", [](const RigidBody& b) { return b.linearDamping(); }, [](RigidBody& b, float v) { b.setLinearDamping(v); });
    t.property("angularDamping", [](const RigidBody& b) { return b.angularDamping(); }, [](RigidBody& b, float v) { b.setAngularDamping(v); });
    t.property("freezeRotation", [](const RigidBody& b) { return b.freezeRotation(); }, [](RigidBody& b, bool v) { b.setFreezeRotation(v); });
    t.property("velocity", [](const RigidBody& b) { return b.velocity(); }, [](RigidBody& b, glm::vec3 v) { b.setVelocity(v); });
    t.property("angularVelocity", [](const RigidBody& b) { return b.angularVelocity(); },
               [](RigidBody& b, glm::vec3 v) { b.setAngularVelocity(v); });
    // Has no setter; wakeUp below is the way to end sleep.
    t.property("isSleeping", [](const RigidBody& b) { return b.isSleeping(); }, nullptr);
    t.op("wakeUp", &RigidBody::wakeUp);
}

}  // namespace cb
