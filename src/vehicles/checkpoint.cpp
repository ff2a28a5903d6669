#include "vehicles/checkpoint.hpp"

#include <algorithm>

#include "platform/core/log.hpp"

namespace cb::game {

CB_REGISTER(Checkpoint, Component) {
    t.property("subscribers", [](const Checkpoint& c) { return static_cast<int>(c.CheckpointActivated.size()); }, nullptr);
}

// Room for a controller moving on to this checkpoint, so that allocates nothing mid-level.
CheckpointEvent::CheckpointEvent() {
    handlers_.reserve(2);
    added_.reserve(2);
}

std::uint64_t CheckpointEvent::add(Handler h) {
    (raising_ ? added_ : handlers_).emplace_back(next_, std::move(h));
    return next_++;
}

void CheckpointEvent::remove(std::uint64_t token) {
    std::erase_if(added_, [&](const Entry& e) { return e.first == token; });
    if (!raising_) {
        std::erase_if(handlers_, [&](const Entry& e) { return e.first == token; });
        return;
    }
    // The handler may be the one running: it stays alive until the raise is over.
    for (Entry& e : handlers_)
        if (e.first == token) e.first = 0;
}

std::size_t CheckpointEvent::size() const {
    const auto live = std::count_if(handlers_.begin(), handlers_.end(), [](const Entry& e) { return e.first != 0; });
    return static_cast<std::size_t>(live) + added_.size();
}

void CheckpointEvent::raise() {
    // Settled however the raise ends, a handler's exception included.
    struct Raising {
        CheckpointEvent& event;
        ~Raising() {
            if (--event.raising_ == 0) event.settle();
        }
    } raising{*this};
    ++raising_;
    // By index: the list neither grows nor shrinks while raised.
    const std::size_t count = handlers_.size();
    for (std::size_t k = 0; k < count; ++k)
        if (handlers_[k].first != 0) handlers_[k].second();
}

void CheckpointEvent::settle() {
    std::erase_if(handlers_, [](const Entry& e) { return e.first == 0; });
    for (Entry& e : added_) handlers_.push_back(std::move(e));
    added_.clear();
}

void Checkpoint::onTriggerBegin(const Contact&) {
    log::info("Activate");
    if (!CheckpointActivated.empty()) CheckpointActivated.raise();
}

}  // namespace cb::game
