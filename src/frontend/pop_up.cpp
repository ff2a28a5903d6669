/*
 * Each activation shows the panel and then writes the configured message, replacing the text that
 * was there before.
 */
#include "frontend/pop_up.hpp"

namespace cb::game {

CB_REGISTER(PopUp, Component) {
    t.field("pop_up_panel", &PopUp::pop_up_panel);
    t.field("text_to_show", &PopUp::text_to_show);
    t.field("pop_up_text", &PopUp::pop_up_text);
}

void PopUp::onActivate() {
    pop_up_panel->setActive(true);
    pop_up_text->setText(text_to_show);
}

}  // namespace cb::game
