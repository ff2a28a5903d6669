/*
 * Points a component's object at its target's position, with the caller keeping the warned flag
 * between calls.
 */
#include "cameras/look_at.hpp"

#include "platform/core/log.hpp"
#include "platform/core/scene_object.hpp"

namespace cb::game {

void lookAtTarget(Component& self, const Handle<Transform>& target, bool& warned) {
    const Transform* t = target.get();
    if (!t) {
        if (!warned) log::warningf("{}: no target to look at; it stays as it is", self.describe());
        warned = true;
        return;
    }
    // Rearmed, so losing the target again warns again.
    warned = false;
    self.transform().lookAt(t->position());
}

}  // namespace cb::game
