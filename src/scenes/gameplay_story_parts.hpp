#pragma once
// Building blocks of the story sets. Figures are kinematic bodies with a capsule (feet on the
// ground at their origin's y - 0.9), named so that a model can be hung on them later; points are
// trigger boxes named or tagged as the story components match them.
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "platform/anim/animation_clip.hpp"
#include "platform/anim/animation_controller.hpp"
#include "platform/core/scene.hpp"
#include "platform/packages/waypoint_mover.hpp"

namespace cb::scenes::story {

constexpr float kFigureY = 0.9f;  // a standing figure's origin above the ground

// A figure at `at` (its origin; y = kFigureY stands it on the ground), with its animation
// controller on and `defaultState` playing, unless `startOff` keeps the controller off until the
// story switches it on.
SceneObject& figure(Scene& s, const std::string& name, SceneObject& parent, glm::vec3 at,
                    const std::string& tag = "Untagged");
// Gives an existing object the figure's body and collider.
void makeFigure(SceneObject& o, glm::vec3 at);
AnimationController& animate(SceneObject& figure, const std::string& defaultState, bool startOff = false);
// The figure walks these points in order, once.
WaypointMover& walk(SceneObject& figure, std::vector<glm::vec3> points, float speed);

// A clip of the scene's assets. `events` are (time, operation) pairs.
AnimationClip& clip(Scene& s, const std::string& name, float length, bool loop,
                    std::vector<std::pair<float, std::string>> events = {});
// A figure's idle or walk cycle: arms and legs swing if its model has them.
AnimationClip& cycle(Scene& s, const std::string& name, float length);

// A trigger box the figures walk into.
SceneObject& point(Scene& s, const std::string& name, SceneObject& parent, glm::vec3 at,
                   const std::string& tag = "Untagged", glm::vec3 size = {1.5f, 2.0f, 1.5f});
// An empty transform: a pose marker or a piece of scenery a model will dress.
SceneObject& marker(Scene& s, const std::string& name, SceneObject& parent, glm::vec3 at, float yaw = 0.0f);

// A door on its hinge that swings open over 1.5 s. `switchedOn`: its controller starts off and
// opens the door when switched on; otherwise it is on and waits for `state` to be played.
SceneObject& door(Scene& s, const std::string& name, SceneObject& parent, glm::vec3 at, bool switchedOn,
                  const std::string& state = "Open");

// A story camera at `at` looking at `lookAt`; with `follow` it rides above that figure.
SceneObject& camera(Scene& s, const std::string& name, SceneObject& parent, glm::vec3 at, glm::vec3 lookAt,
                    SceneObject* follow = nullptr);
// The camera turns to keep that figure in the middle of its picture.
SceneObject& watch(SceneObject& camera, SceneObject& figure);

}  // namespace cb::scenes::story
