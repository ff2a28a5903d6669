/*
 * Turns trigger contacts into calls of subscribed handlers, kept in order of subscription under
 * numeric tokens.
 */
#include "vehicles/checkpoint.hpp"

#include <algorithm>

#include "platform/core/log.hpp"

namespace cb::game {

CB_REGISTER(Checkpoint, Component) {
    t.property("subscribers", [](const Checkpoint& c) { return static_cast<int>(c.CheckpointActivated.size()); }, nullptr);
}

std::uint64_t CheckpointEvent::add(Handler h) {
    // The first token is 1 and they count up, so 0 can stand for "no subscription".
    handlers_.emplace_back(next_, std::move(h));
    return next_++;
}

void CheckpointEvent::remove(std::uint64_t token) {
    std::erase_if(handlers_, [&](const auto& e) { return e.first == token; });
}

void CheckpointEvent::raise() {
    const auto snapshot = handlers_;  // the handlers may change the list while they run
    // A handler removed by an earlier one still runs in this round, because the copy holds it.
    for (const auto& [token, handler] : snapshot) handler();
}

void Checkpoint::onTriggerBegin(const Contact&) {
    log::info("Activate");
    if (!CheckpointActivated.empty()) CheckpointActivated.raise();
}

}  // namespace cb::game
