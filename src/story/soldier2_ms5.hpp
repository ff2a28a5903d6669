#pragma once
// A soldier of the truck levels' opening, seated at "SoldierSitPoint1", once.
#include "platform/core/component.hpp"
#include "platform/core/scene_object.hpp"

namespace cb::game {

class Soldier2MS5 : public Component {
    CB_CLASS(Soldier2MS5)
    Handle<SceneObject> dummy;

    void onTriggerBegin(const Contact& c) override;
};

}  // namespace cb::game
