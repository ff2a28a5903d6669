/*
 * Each fixed step compares the object's height with the floor and, once below it, moves the object
 * to a start chosen by the saved current level, using the pose noted at creation as fallback.
 */
#include "vehicles/fall_recovery.hpp"

#include "levelflow/progress_keys.hpp"
#include "platform/core/engine.hpp"
#include "platform/packages/car_controller.hpp"
#include "platform/physics/rigid_body.hpp"

namespace cb::game {

CB_REGISTER(FallRecovery, Component) {
    t.field("floorHeight", &FallRecovery::floorHeight);
    t.field("levelStarts", &FallRecovery::levelStarts);
}

void FallRecovery::onCreate() {
    home_ = transform().position();
    homeRotation_ = transform().rotation();
}

void FallRecovery::onFixedStep() {
    // Exactly at `floorHeight` still counts as inside the world.
    if (transform().position().y >= floorHeight) return;
    const std::int32_t level = engine().prefs().getInt(progress::kCurrentLevel);
    // With three starts, level 3 takes entry 2, while 0 or 4 gets `home_`; without the lower
    // bound, level 0 would index entry -1.
    const bool listed = level >= 1 && static_cast<std::size_t>(level) <= levelStarts.size();
    const glm::vec3 to = listed ? levelStarts[static_cast<std::size_t>(level - 1)] : home_;
    log::infof("{} fell below the world: back at ({}, {}, {})", object().name(), to.x, to.y, to.z);
    if (RigidBody* body = object().getComponent<RigidBody>()) {
        body->teleport(to, homeRotation_);
        body->setVelocity(glm::vec3(0.0f));
        body->setAngularVelocity(glm::vec3(0.0f));
    } else {
        transform().setPosition(to);
        transform().setRotation(homeRotation_);
    }
    // Its wheels' springs too, or they would kick it off the ground where it lands.
    if (CarController* car = object().getComponent<CarController>()) car->resetInPlace();
}

}  // namespace cb::game
