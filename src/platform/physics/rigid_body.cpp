#include "platform/physics/rigid_body.hpp"

#include <btBulletDynamicsCommon.h>

#include "platform/core/scene_object.hpp"
#include "platform/physics/physics_world.hpp"

namespace cb {

namespace {
btVector3 toBt(glm::vec3 v) { return {v.x, v.y, v.z}; }
glm::vec3 toGlm(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
}  // namespace

void RigidBody::configure(const RigidBodyDef& def) {
    def_ = def;
    changed();
}

void RigidBody::setMass(float mass) {
    def_.mass = mass;
    changed();
}

void RigidBody::setKinematic(bool kinematic) {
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

void RigidBody::setVelocity(glm::vec3 v) {
    if (!body_) return;
    body_->setLinearVelocity(toBt(v));
    body_->activate(true);
}

glm::vec3 RigidBody::angularVelocity() const { return body_ ? toGlm(body_->getAngularVelocity()) : glm::vec3(0.0f); }

void RigidBody::setAngularVelocity(glm::vec3 w) {
    if (!body_) return;
    body_->setAngularVelocity(toBt(w));
    body_->activate(true);
}

void RigidBody::addForce(glm::vec3 worldForce) {
    if (!body_) return;
    body_->applyCentralForce(toBt(worldForce));
    body_->activate(true);
}

void RigidBody::addLocalForce(glm::vec3 localForce) {
    if (!body_) return;
    body_->applyCentralForce(body_->getWorldTransform().getBasis() * toBt(localForce));
    body_->activate(true);
}

void RigidBody::addForceAtPoint(glm::vec3 worldForce, glm::vec3 worldPoint) {
    if (!body_) return;
    body_->applyForce(toBt(worldForce), toBt(worldPoint) - body_->getWorldTransform().getOrigin());
    body_->activate(true);
}

void RigidBody::addTorque(glm::vec3 worldTorque) {
    if (!body_) return;
    body_->applyTorque(toBt(worldTorque));
    body_->activate(true);
}

void RigidBody::addLocalTorque(glm::vec3 localTorque) {
    if (!body_) return;
    body_->applyTorque(body_->getWorldTransform().getBasis() * toBt(localTorque));
    body_->activate(true);
}

void RigidBody::applyImpulse(glm::vec3 worldImpulse) {
    if (!body_) return;
    body_->applyCentralImpulse(toBt(worldImpulse));
    body_->activate(true);
}

glm::vec3 RigidBody::position() const {
    return body_ ? toGlm(body_->getWorldTransform().getOrigin()) : transform().position();
}

glm::quat RigidBody::rotation() const {
    if (!body_) return transform().rotation();
    const btQuaternion q = body_->getWorldTransform().getRotation();
    return {q.w(), q.x(), q.y(), q.z()};
}

void RigidBody::teleport(glm::vec3 position, const glm::quat& rotation) {
    transform().setPosition(position);
    transform().setRotation(rotation);
    if (world_) world_->syncBodyNow(*this);
}

bool RigidBody::isSleeping() const { return body_ && body_->getActivationState() == ISLAND_SLEEPING; }

void RigidBody::wakeUp() {
    if (body_) body_->activate(true);
}

void RigidBody::onActivate() { PhysicsWorld::of(engine()).add(*this); }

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
    t.property("isSleeping", [](const RigidBody& b) { return b.isSleeping(); }, nullptr);
    t.op("wakeUp", &RigidBody::wakeUp);
}

}  // namespace cb
