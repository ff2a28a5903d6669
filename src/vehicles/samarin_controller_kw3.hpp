#pragma once
// The submarine's up and down moves, pressed in turn (up, down, up, ...): each accepted press moves
// the object from the start point towards its end point at 0.2 units a second of game time, hides
// the button that presses next-but-one and shows the other again 4 seconds later. `submarin` hands
// the submarine to the player after the boarding cut-scene.
#include "platform/core/component.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/packages/follow_camera.hpp"

namespace cb::game {

class samarin_Controller_KW3 : public Component {
    CB_CLASS(samarin_Controller_KW3)
    Handle<SceneObject> btnUp;    // shown again by "buttonUp"; pressDown hides it
    Handle<SceneObject> btnDown;  // shown again by "buttonDown"; pressUp hides it
    Handle<FollowCamera> cam;
    static inline Handle<samarin_Controller_KW3> instance;
    bool check = false;   // moving towards endPosition, or there
    bool check1 = false;  // moving towards endPosition1, or there
    bool oneTime = false;  // the last accepted press was up: only down is accepted next
    Handle<Transform> startPosition;
    Handle<Transform> endPosition;
    Handle<Transform> endPosition1;
    float startTime = 0.0f;           // game time of the last accepted press
    float startToDestination = 0.0f;  // start to the current end point, at the press

    void pressUp();
    void pressDown();
    void buttonUp();
    void buttonDown();
    void submarin();

    void onFirstFrame() override;
    void onFrame() override;

private:
    void accept(bool up);
};

// How far along its line (0 start, 1 end) a move is, `elapsed` game seconds after its press.
// Coinciding points (distance 0) count as there at once rather than dividing by zero.
float moveFraction(float elapsed, float distance);

}  // namespace cb::game
