/*
 * Holds the behaviour behind the text, image, button and slider widgets and registers their
 * properties by name. Property writes go through the same setters as code does, so clamping and
 * listeners apply to them too. Button and Slider run callbacks that may change the very list being
 * walked, so both fix the count first and copy each callback before calling it.
 */
#include <algorithm>
#include <cmath>

#include "platform/core/engine.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/ui/ui.hpp"

namespace cb {

// ---------------------------------------------------------------- text

std::string plainText(const std::string& rich) {
    std::string out;
    out.reserve(rich.size());
    for (std::size_t k = 0; k < rich.size(); ++k) {
        if (rich[k] == '<') {
            const std::size_t close = rich.find('>', k);
            // Without a closing bracket the length is 0, so the tag is empty and matches nothing:
            // "a < b" is kept whole.
            const std::string_view tag = std::string_view(rich).substr(k + 1, close == std::string::npos ? 0 : close - k - 1);
            const bool known = tag.starts_with("size=") || tag == "/size" || tag == "b" || tag == "/b" || tag == "i" ||
                               tag == "/i" || tag.starts_with("color=") || tag == "/color";
            if (close != std::string::npos && known) {
                k = close;
                continue;
            }
        }
        out += rich[k];
    }
    return out;
}

CB_REGISTER(Text, Component) {
    t.property("text", [](const Text& x) { return x.text(); }, [](Text& x, std::string v) { x.setText(std::move(v)); });
    t.field("fontSize", &Text::fontSize);
}

// ---------------------------------------------------------------- image

void Image::setFillAmount(float amount) { fill_ = std::isnan(amount) ? 0.0f : std::clamp(amount, 0.0f, 1.0f); }

CB_REGISTER(Image, Component) {
    t.field("sprite", &Image::sprite);
    t.property("fill", [](const Image& x) { return x.fillAmount(); }, [](Image& x, float v) { x.setFillAmount(v); });
}

// ---------------------------------------------------------------- button

void Button::addHandler(Handler handler) { handlers_.push_back(std::move(handler)); }

bool Button::bind(Component& target, std::string_view op, std::vector<Value> args) {
    const OperationInfo* info = target.type().operation(op, args.size());
    if (!info) {
        log::errorf("{}: cannot bind to {}: no operation \"{}\" taking {} argument{}", describe(), target.describe(), op,
                    args.size(), args.size() == 1 ? "" : "s");
        return false;
    }
    Handle<Component> handle(target);
    // The handler holds a Handle, not a reference, and resolves it at each click, passing the same
    // stored arguments. info is a plain pointer, so the operation it points to must outlive the
    // handler.
    handlers_.push_back([handle, info, args = std::move(args)] { info->invoke(handle.deref(), args); });
    return true;
}

bool Button::click() {
    if (!isLive() || !interactable_) return false;
    // A handler may add handlers; only those present at the click run now.
    const std::size_t count = handlers_.size();
    Handle<Button> self(this);
    // The second test ends the loop when a handler has shortened the list: if the second of three
    // clears it, k is 2 and the size 0.
    for (std::size_t k = 0; k < count && k < handlers_.size(); ++k) {
        Handler h = handlers_[k];  // a copy: the handler may clear the list
        engine().guard(*this, "click handler", h);
        if (!self) break;  // destroyed by its own handler
    }
    return true;
}

CB_REGISTER(Button, Component) {
    t.property("interactable", [](const Button& b) { return b.interactable(); },
               [](Button& b, bool v) { b.setInteractable(v); });
}

// ---------------------------------------------------------------- slider

float Slider::clamp(float v) const { return std::isnan(v) ? min_ : std::clamp(v, min_, max_); }

void Slider::setRange(float min, float max) {
    // std::clamp requires min not above max, so the pair is ordered before setValue uses it: (5,
    // 1) is stored as 1 to 5.
    if (min > max) std::swap(min, max);
    min_ = min;
    max_ = max;
    setValue(value_);
}

void Slider::setValue(float v) {
    v = clamp(v);
    // Also stops a listener that writes the same value back from recursing without end.
    if (v == value_) return;
    value_ = v;
    const std::size_t count = listeners_.size();
    for (std::size_t k = 0; k < count && k < listeners_.size(); ++k) {
        Listener l = listeners_[k];
        // Passes the current value_, not v: if an earlier listener set another value, the later
        // ones get that newer one.
        l(value_);
    }
}

void Slider::setValueSilently(float v) { value_ = clamp(v); }

// An empty range gives 0 instead of dividing by zero; 15 in a range of 10 to 20 gives 0.5.
float Slider::normalizedValue() const { return max_ > min_ ? (value_ - min_) / (max_ - min_) : 0.0f; }

CB_REGISTER(Slider, Component) {
    t.property("value", [](const Slider& s) { return s.value(); }, [](Slider& s, float v) { s.setValue(v); });
    t.property("minValue", [](const Slider& s) { return s.minValue(); }, [](Slider& s, float v) { s.setRange(v, s.maxValue()); });
    t.property("maxValue", [](const Slider& s) { return s.maxValue(); }, [](Slider& s, float v) { s.setRange(s.minValue(), v); });
}

}  // namespace cb
