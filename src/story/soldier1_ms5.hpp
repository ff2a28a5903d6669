#pragma once
// The soldier who ends the truck levels' opening: at "SoldierSitPoint" he sits, both gates open, and
// 2 seconds later (`wait`, which outlives his own deactivation) the truck is handed over.
#include "platform/core/component.hpp"
#include "platform/core/scene_object.hpp"

namespace cb::game {

class Soldier1MS5 : public Component {
    CB_CLASS(Soldier1MS5)
    Handle<SceneObject> dummy;  // the seated soldier
    Handle<SceneObject> Door;
    Handle<SceneObject> Door1;
    Handle<SceneObject> Truck;
    Handle<SceneObject> truckPosition;  // where wait puts the truck; its rotation stays
    Handle<SceneObject> set1;  // the opening set

    void wait();

    void onTriggerBegin(const Contact& c) override;
};

}  // namespace cb::game
