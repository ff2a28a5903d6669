/*
 * Compares the arriving object's tag exactly and ignores the rest. The figure loses its rotation
 * on all three axes but keeps its position, and since nothing disarms the trigger, another listed
 * arrival repeats the cut.
 */
#include "story/end_point.hpp"

#include "platform/core/log.hpp"

namespace cb::game {

CB_REGISTER(endPoint, Component) {
    t.field("Cam1", &endPoint::Cam1);
    t.field("Cam2", &endPoint::Cam2);
}

void endPoint::onTriggerBegin(const Contact& c) {
    SceneObject& other = c.otherObject();
    const std::string& tag = other.tag();
    if (tag != "Prison1" && tag != "soldier" && tag != "soldier1") return;
    Cam1->setActive(false);
    Cam2->setActive(true);
    other.transform().setEulerAngles({0.0f, 0.0f, 0.0f});
    log::info("hi");
}

}  // namespace cb::game
