#pragma once
// The steps the story components share: starting an object's own animation, playing a named
// state, stopping a walker, and giving the level's vehicle back to the player.
#include <string_view>

#include "platform/core/scene_object.hpp"

namespace cb::game {

// Switches on the object's animation controller, which starts its default state.
void switchOnAnimation(SceneObject& o);
// Plays `state` on the object's animation controller, layer 0, at normalized time 1.0.
void playState(SceneObject& o, std::string_view state);
// Stops the waypoint mover on the object; nothing resumes it.
void pauseMover(SceneObject& o);
// The hand-over's common tail: play camera, driving controls, countdown, buttons, minimap scale.
void handDrivingBack();

// The sit and stand points of the truck levels' prisoners, matched by the other object's name: the
// sit name first; either one hides `self` and shows its figure, the stand point also opens `door`.
enum class SitStand { None, Sat, Stood };
struct SitStandFigures {
    const Handle<SceneObject>& dummy;   // shown at the sit point
    const Handle<SceneObject>& dummy1;  // shown at the stand point
    const Handle<SceneObject>& door;    // its animation starts at the stand point
};
SitStand sitOrStand(SceneObject& self, const SceneObject& other, std::string_view sitName, std::string_view standName,
                    const SitStandFigures& figures);

}  // namespace cb::game
