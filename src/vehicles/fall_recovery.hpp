#pragma once
// A body that has left the world (fallen off an edge, through the harbour) is put back where its
// level starts it, at rest and facing the way it was built, instead of falling for ever.
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "platform/core/component.hpp"

namespace cb::game {

class FallRecovery : public Component {
    CB_CLASS(FallRecovery)
    float floorHeight = -20.0f;          // below every floor of the map
    std::vector<glm::vec3> levelStarts;  // entry n - 1: level n's start; past the list: where it was created

    void onCreate() override;
    void onFixedStep() override;

private:
    glm::vec3 home_{0.0f};
    glm::quat homeRotation_{1.0f, 0.0f, 0.0f, 0.0f};
};

}  // namespace cb::game
