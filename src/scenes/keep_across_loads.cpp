/*
 * Hands its own object to the engine on the first frame, across loads.
 */
#include "scenes/keep_across_loads.hpp"

#include "platform/core/engine.hpp"

namespace cb::scenes {

CB_REGISTER(KeepAcrossLoads, Component) {}

void KeepAcrossLoads::onFirstFrame() {
    engine().keepAcrossLoads(object());
}

}  // namespace cb::scenes
