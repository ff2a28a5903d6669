#pragma once
// The jeep's own component: keeps the play camera on the jeep on its levels, runs the goal gauge
// (fills per frame inside a tagged goal zone, empties on leaving one, ends the level when full),
// and hands the jeep back after the prison cut-scene (`prison`).
#include "platform/core/component.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/packages/follow_camera.hpp"
#include "platform/ui/image.hpp"

namespace cb::game {

class Controller_KW3 : public Component {
    CB_CLASS(Controller_KW3)
    bool successPoint = false;  // inside a goal zone, the gauge filling
    Handle<Image> checkSuccess;  // the goal gauge
    Handle<FollowCamera> cam;
    Handle<SceneObject> obj;  // the "Level4" zone entered last
    Handle<SceneObject> prisons;
    Handle<SceneObject> Level4_End;
    Handle<SceneObject> Cam1;
    Handle<Transform> position;  // where prison() puts the jeep back
    static inline Handle<Controller_KW3> instance;

    void prison();

    void onFirstFrame() override;
    void onFrame() override;
    void onTriggerBegin(const Contact& c) override;
    void onTriggerEnd(const Contact& c) override;

private:
    void levelFourEnding();
    CarController* car();

    // Found on the first frame that asks: a component leaves its object only with the object
    // (and this one with it), so an empty handle means none was there yet.
    Handle<CarController> car_;
};

}  // namespace cb::game
