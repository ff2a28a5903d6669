#include "scenes/keep_across_loads.hpp"

#include "platform/core/engine.hpp"

namespace cb::scenes {

CB_REGISTER(KeepAcrossLoads, Component) {}

void KeepAcrossLoads::onFirstFrame() {
    if (object().markedForDestroy()) return;  // a duplicate that its scene already threw away
    engine().keepAcrossLoads(object());
}

}  // namespace cb::scenes
