#pragma once
// Scene set-up that ties the look of the world to the level flow: the sky, the sun and the
// ambient light follow the sky texture the mission put on (day or night), and a goal marker
// shows only while the guide points at its target.
#include <vector>

#include "platform/core/component.hpp"
#include "platform/render/material.hpp"

namespace cb {
class MeshRenderer;
}
namespace cb::game {
class GameManager_KW3;
}

namespace cb::scenes::models {

class ModeLook : public Component {
    CB_CLASS(ModeLook)
    Handle<Material> sky;  // its main texture tells day from night

    void onAfterFrame() override;

private:
    std::uint32_t seenRevision_ = ~0u;
    EntityId seenTexture_{};
};

class GoalMarker : public Component {
    CB_CLASS(GoalMarker)
    Handle<game::GameManager_KW3> manager;
    int target = 0;  // index into its targets

    void onAfterFrame() override;

private:
    // Its object's meshes, gathered again whenever a component joins the object: components
    // leave an object only with it, and the marker with them.
    std::vector<Handle<MeshRenderer>> meshes_;
    std::size_t seenComponents_ = 0;
};

}  // namespace cb::scenes::models
