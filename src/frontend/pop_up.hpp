#pragma once
// Fills a pop-up panel with this pop-up's message whenever its object becomes active.
#include <string>

#include "platform/core/component.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/ui/text.hpp"

namespace cb::game {

class PopUp : public Component {
    CB_CLASS(PopUp)
    Handle<SceneObject> pop_up_panel;
    std::string text_to_show;
    Handle<Text> pop_up_text;

    void onActivate() override;
};

}  // namespace cb::game
