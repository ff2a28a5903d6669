#pragma once
// A checkpoint: anything entering its trigger raises `CheckpointActivated`.
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "platform/core/component.hpp"

namespace cb::game {

// An event without arguments. Raising calls the handlers subscribed when it began, so a handler
// may unsubscribe itself (or subscribe others) while it runs. Nothing is copied to raise: a handler
// removed meanwhile is only marked, and one added waits aside, until the outermost raise is done.
class CheckpointEvent {
public:
    using Handler = std::function<void()>;
    CheckpointEvent();
    std::uint64_t add(Handler h);  // a token for remove()
    void remove(std::uint64_t token);
    bool empty() const { return size() == 0; }
    std::size_t size() const;
    void raise();

private:
    using Entry = std::pair<std::uint64_t, Handler>;  // token 0: removed while raised
    void settle();
    std::vector<Entry> handlers_;
    std::vector<Entry> added_;  // while raised
    std::uint64_t next_ = 1;
    int raising_ = 0;
};

class Checkpoint : public Component {
    CB_CLASS(Checkpoint)
    CheckpointEvent CheckpointActivated;

    void onTriggerBegin(const Contact& c) override;
};

}  // namespace cb::game
