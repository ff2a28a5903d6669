#pragma once
// The physics world on Bullet: one per engine, stepped once per fixed step.
//
// Each fixed step: push the poses of kinematic bodies, static colliders and triggers (and of
// dynamic bodies whose Transform game code moved) into Bullet, only for those whose Transform
// changed since the world last read it (its pose revision), turn each vehicle's input into
// wheel forces, step once, pull dynamic bodies' poses and vehicles' wheels back into their
// Transforms, then compare this step's touching pairs with the last
// step's and deliver begin/end contacts in pair order, so runs repeat exactly.
//
// Components join in onActivate and leave in onDeactivate; leaving drops their pairs silently
// (no end contact), and coming back starts them afresh. Bullet's world is built when the first one
// joins and dropped when a scene unload empties it, so a scene without physics costs nothing.
#include <cstdint>
#include <memory>
#include <optional>

#include <glm/vec3.hpp>

#include "platform/core/engine.hpp"

namespace cb {

class RigidBody;
class Collider;
class Vehicle;
struct VehicleDef;

struct PhysicsSettings {
    glm::vec3 gravity{0.0f, -9.81f, 0.0f};
};

struct RayHit {
    SceneObject* object = nullptr;  // the collider's object
    Collider* collider = nullptr;
    glm::vec3 point{0.0f};
    glm::vec3 normal{0.0f};
    float distance = 0.0f;
};

class PhysicsWorld final : public Service, public System {
public:
    PhysicsWorld(Engine& engine, PhysicsSettings settings = {});
    ~PhysicsWorld() override;

    // Adds a world to the engine as a service and a system (the run's installer does).
    static PhysicsWorld& install(Engine& engine, PhysicsSettings settings = {});

    glm::vec3 gravity() const;
    void setGravity(glm::vec3 g);

    // Closest non-trigger hit along a ray (triggers too when asked); nothing past maxDistance.
    std::optional<RayHit> raycast(glm::vec3 from, glm::vec3 direction, float maxDistance,
                                  bool includeTriggers = false) const;

    std::size_t bodyCount() const;       // rigid bodies in the world
    std::size_t colliderCount() const;   // colliders in the world
    std::size_t vehicleCount() const;    // vehicles, built or not
    std::size_t touchingPairCount() const;  // pairs touching after the last step
    std::uint64_t stepCount() const;

    // System
    void fixedStep(double dt) override;
    void sceneUnloading(Scene& scene) override;

    // Components register themselves; game code has no need to call these.
    void add(RigidBody& body);
    void remove(RigidBody& body);
    void add(Collider& collider);
    void remove(Collider& collider);
    void bodyChanged(RigidBody& body);
    void colliderChanged(Collider& collider);
    // The rigid body a collider of this world moves with; null for static scenery.
    RigidBody* bodyOf(const Collider& collider) const;
    // Applies a teleport or velocity change of a body now, outside the step.
    void syncBodyNow(RigidBody& body);

    // A raycast vehicle on a chassis body, owned by the world until destroyed or its chassis'
    // scene unloads (handles to it then read empty). It drives whenever the chassis is a dynamic
    // body in the world.
    Vehicle& createVehicle(RigidBody& chassis, const VehicleDef& def);
    void destroyVehicle(Vehicle& vehicle);

    struct Impl;

private:
    Engine& engine_;
    std::unique_ptr<Impl> impl_;
};

}  // namespace cb
