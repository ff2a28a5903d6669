#pragma once
// UI text. Rich-text tags such as <size=N>...</size> stay in the string; the renderer honours them.
#include <string>

#include <glm/vec4.hpp>

#include "platform/core/component.hpp"

namespace cb {

enum class TextAlign { Left, Center, Right };

class Text : public Component {
    CB_CLASS(Text)
    int fontSize = 24;
    glm::vec4 color{1.0f};
    TextAlign align = TextAlign::Center;

    const std::string& text() const { return text_; }
    void setText(std::string text) { text_ = std::move(text); }

private:
    std::string text_;
};

// The text with rich-text tags removed, for measuring and for logs.
std::string plainText(const std::string& rich);

}  // namespace cb
