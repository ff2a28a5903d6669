/*
 * Builds UI objects in layers: uiObject() makes an object with a rect, label() adds text to one,
 * and button() and panel() add an image and their texts. Everything is created under the given
 * parent, and the new object or component is returned so that callers can go on setting it up.
 */
#include "scenes/scene_ui.hpp"

#include <utility>

namespace cb::scenes {

SceneObject& uiObject(Scene& s, const std::string& name, SceneObject* parent, glm::vec2 pos, glm::vec2 size) {
    SceneObject& o = s.createObject(name, parent);
    auto& rect = o.addComponent<RectTransform>();
    rect.size = size;
    rect.setLocalPosition(pos);
    return o;
}

Text& label(Scene& s, const std::string& name, SceneObject& parent, glm::vec2 pos, glm::vec2 size, std::string text,
            int fontSize) {
    Text& t = uiObject(s, name, &parent, pos, size).addComponent<Text>();
    t.fontSize = fontSize;
    t.setText(std::move(text));
    return t;
}

Text& caption(Scene& s, SceneObject& parent, std::string text, int fontSize) {
    // The size is copied once, so a later resize of the parent does not reach the label. A parent
    // without a rect gives a label of size zero.
    const RectTransform* rect = parent.getComponent<RectTransform>();
    return label(s, parent.name() + " Label", parent, {0.0f, 0.0f}, rect ? rect->size : glm::vec2(0.0f),
                 std::move(text), fontSize);
}

SceneObject& hidden(SceneObject& o) {
    o.setActive(false);
    return o;
}

Button& button(Scene& s, const std::string& name, SceneObject& parent, glm::vec2 pos, const ButtonStyle& style,
               const std::string& text) {
    SceneObject& o = uiObject(s, name, &parent, pos, style.size);
    o.addComponent<Image>().color = style.colour;
    Button& b = o.addComponent<Button>();
    // An empty text makes no child at all, which suits clear buttons laid over a picture.
    if (!text.empty()) caption(s, o, text, style.fontSize);
    return b;
}

// The operation is given by name, and the same button comes back so the call can wrap button().
Button& bound(Button& b, Component& target, const char* op, std::vector<Value> args) {
    b.bind(target, op, std::move(args));
    return b;
}

SceneObject& panel(Scene& s, const std::string& name, SceneObject& canvas, const std::string& title,
                   const PanelStyle& style) {
    SceneObject& p = uiObject(s, name, &canvas, {0.0f, 0.0f}, style.size);
    p.addComponent<Image>().color = style.colour;
    label(s, name + " Title", p, style.titlePos, style.titleSize, title, style.titleFontSize);
    return p;
}

}  // namespace cb::scenes
