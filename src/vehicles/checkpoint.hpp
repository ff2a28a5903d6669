#pragma once
// A checkpoint: anything entering its trigger raises `CheckpointActivated`.
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "platform/core/component.hpp"

namespace cb::game {

// An event without arguments. Raising calls the handlers subscribed when it began, so a handler
// may unsubscribe itself (or subscribe others) while it runs.
class CheckpointEvent {
public:
    using Handler = std::function<void()>;
    std::uint64_t add(Handler h);  // a token for remove()
    void remove(std::uint64_t token);
    bool empty() const { return handlers_.empty(); }
    std::size_t size() const { return handlers_.size(); }
    void raise();

private:
    std::vector<std::pair<std::uint64_t, Handler>> handlers_;
    std::uint64_t next_ = 1;
};

class Checkpoint : public Component {
    CB_CLASS(Checkpoint)
    CheckpointEvent CheckpointActivated;

    void onTriggerBegin(const Contact& c) override;
};

}  // namespace cb::game
