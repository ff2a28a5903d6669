#pragma once
// UI button: when clicked while live and interactable, runs its click handlers in the order added.
#include <functional>
#include <string_view>
#include <vector>

#include "platform/core/component.hpp"

namespace cb {

class Button : public Component {
    CB_CLASS(Button)
    using Handler = std::function<void()>;

    bool interactable() const { return interactable_; }
    void setInteractable(bool on) { interactable_ = on; }

    void addHandler(Handler handler);
    // Adds a handler that calls the registered operation `op` of `target` with `args`. The operation
    // is looked up now; an unknown one (or one taking other arguments) logs an error and adds nothing.
    bool bind(Component& target, std::string_view op, std::vector<Value> args = {});
    void clearHandlers() { handlers_.clear(); }
    std::size_t handlerCount() const { return handlers_.size(); }

    // A player's click now: nothing happens unless the button is live (enabled, object active) and
    // interactable. Each handler runs inside the engine's error boundary. Returns whether it ran.
    bool click();
    void onPointerClick(const PointerEvent&) override { click(); }

private:
    bool interactable_ = true;
    std::vector<Handler> handlers_;
};

}  // namespace cb
