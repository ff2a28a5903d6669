#pragma once
// Slides the five buttons of a menu panel in, one after another, whenever the panel opens, and puts
// them back at their start lines (alternately far above and below) when it closes. "GUI" only.
#include <vector>

#include "platform/core/component.hpp"
#include "platform/core/scene_object.hpp"

namespace cb::game {

// One button's slide: where it waits while the panel is closed, where it lands, when it starts.
struct ButtonSlide {
    float resetY;
    float targetY;
    float time;
    float delay;  // 0: no delay option
};

// Shared by both panel tweens: starts the slides on activation and resets on deactivation.
void slideButtonsIn(const std::vector<Handle<SceneObject>>& buttons, const ButtonSlide* slides, std::size_t count);
void resetButtons(const std::vector<Handle<SceneObject>>& buttons, const ButtonSlide* slides, std::size_t count);
bool inMenuScene(const Component& c);

class Tweening : public Component {
    CB_CLASS(Tweening)
    std::vector<Handle<SceneObject>> Buttons;  // 5 entries

    void onActivate() override;
    void onDeactivate() override;
};

}  // namespace cb::game
