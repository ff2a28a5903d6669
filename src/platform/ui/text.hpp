#pragma once
// UI text. Rich-text tags such as <size=N>...</size> stay in the string; the renderer honours them.
#include <string>
#include <string_view>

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
    // For text that grows a piece at a time (a typewriter): in place, and with room made once.
    void appendText(std::string_view more) { text_.append(more); }
    void reserveText(std::size_t bytes) { text_.reserve(bytes); }

private:
    std::string text_;
};

// The text with rich-text tags removed, for measuring and for logs.
std::string plainText(const std::string& rich);

}  // namespace cb
