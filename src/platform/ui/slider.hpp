#pragma once
// UI slider: a value kept inside [min, max] by its setter, which runs the value-changed listeners.
#include <functional>
#include <vector>

#include "platform/core/component.hpp"

namespace cb {

class Slider : public Component {
    CB_CLASS(Slider)
    using Listener = std::function<void(float)>;

    float minValue() const { return min_; }
    float maxValue() const { return max_; }
    // Reorders the pair if needed and re-clamps the value through setValue.
    void setRange(float min, float max);
    float value() const { return value_; }
    // Clamps to the range; when the stored value changes, runs the listeners in order with it.
    void setValue(float v);
    // Sets the value without running listeners (scene set-up).
    void setValueSilently(float v);
    float normalizedValue() const;

    void addListener(Listener listener) { listeners_.push_back(std::move(listener)); }
    void clearListeners() { listeners_.clear(); }

private:
    float clamp(float v) const;
    float min_ = 0.0f;
    float max_ = 1.0f;
    float value_ = 0.0f;
    std::vector<Listener> listeners_;
};

}  // namespace cb
