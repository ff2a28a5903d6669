/*
 * The first-frame hook only asks; the engine carries out the move.
 */
#include "platform/core/keep_across_loads.hpp"

#include "platform/core/engine.hpp"

namespace cb {

CB_REGISTER(KeepAcrossLoads, Component) {}

void KeepAcrossLoads::onFirstFrame() {
    engine().keepAcrossLoads(object());
}

}  // namespace cb
