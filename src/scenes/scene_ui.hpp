#pragma once
// UI building blocks shared by the scene builders: rect objects, labels, buttons and panels.
#include <string>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "platform/core/scene.hpp"
#include "platform/core/value.hpp"
#include "platform/ui/ui.hpp"

namespace cb::scenes {

// An object with a rect of `size` at `pos` in its parent.
SceneObject& uiObject(Scene& s, const std::string& name, SceneObject* parent, glm::vec2 pos, glm::vec2 size);

Text& label(Scene& s, const std::string& name, SceneObject& parent, glm::vec2 pos, glm::vec2 size, std::string text,
            int fontSize = 40);

// A label named "<parent> Label" that fills its parent's rect.
Text& caption(Scene& s, SceneObject& parent, std::string text, int fontSize = 40);

// Switches the object off before the scene goes live.
SceneObject& hidden(SceneObject& o);

struct ButtonStyle {
    glm::vec2 size;
    glm::vec4 colour;
    int fontSize = 40;
};

// An image with a button; a non-empty caption becomes its first child.
Button& button(Scene& s, const std::string& name, SceneObject& parent, glm::vec2 pos, const ButtonStyle& style,
               const std::string& text);

// Binds the button's click to an operation of `target`.
Button& bound(Button& b, Component& target, const char* op, std::vector<Value> args = {});

struct PanelStyle {
    glm::vec2 size;
    glm::vec4 colour;
    glm::vec2 titlePos;
    glm::vec2 titleSize;
    int titleFontSize;
};

// A backdrop image whose first child is its title.
SceneObject& panel(Scene& s, const std::string& name, SceneObject& canvas, const std::string& title,
                   const PanelStyle& style);

}  // namespace cb::scenes
