#pragma once
// The opening soldier of levels 3, 4, 8 and 9. At "soldiertrigger1" the seated figure replaces him.
// His clip opens the gate (`RRDoor`) and calls `stopAnim`, which by level frees the prisoner (3, 8) or
// frees the checkpoint prisoner and hands the jeep over a second later (4, 9).
#include "platform/core/component.hpp"
#include "platform/core/scene_object.hpp"

namespace cb::game {

class NewSoldier : public Component {
    CB_CLASS(NewSoldier)
    Handle<SceneObject> RR_Door;
    Handle<SceneObject> prison;
    Handle<SceneObject> soldiersit;
    Handle<Transform> prisonPosition;
    Handle<SceneObject> prisonLevel4;
    Handle<SceneObject> Level4;  // the opening set, gone at the hand-over
    Handle<Transform> prisonPosLevel4;
    Handle<Transform> jeepPosLevel4;

    void RRDoor();
    void stopAnim();
    void pos();
    void pos1();
    void storyEnds();

    void onTriggerBegin(const Contact& c) override;
};

}  // namespace cb::game
