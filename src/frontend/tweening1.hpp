#pragma once
// The two-button form of the menu panel tween: the first button drops in, the second rises.
#include <vector>

#include "frontend/tweening.hpp"

namespace cb::game {

class Tweening1 : public Component {
    CB_CLASS(Tweening1)
    std::vector<Handle<SceneObject>> Buttons;  // 2 entries

    static std::span<const ButtonSlide> slides();  // as Tweening::slides

    void onActivate() override;
    void onDeactivate() override;
};

}  // namespace cb::game
