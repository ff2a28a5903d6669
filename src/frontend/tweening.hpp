#pragma once
// Slides the five buttons of a menu panel in, one after another, whenever the panel opens, and puts
// them back at their start lines (alternately far above and below) when it closes. "GUI" only.
#include <span>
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

// The hooks of both panel tweens; outside "GUI" they do nothing at all.
void panelOpened(const Component& owner, const std::vector<Handle<SceneObject>>& buttons,
                 std::span<const ButtonSlide> slides);
void panelClosed(const Component& owner, const std::vector<Handle<SceneObject>>& buttons,
                 std::span<const ButtonSlide> slides);

class Tweening : public Component {
    CB_CLASS(Tweening)
    std::vector<Handle<SceneObject>> Buttons;  // 5 entries

    // Entry by entry; the scene builder puts each button on its start line from here.
    static std::span<const ButtonSlide> slides();

    void onActivate() override;
    void onDeactivate() override;
};

}  // namespace cb::game
