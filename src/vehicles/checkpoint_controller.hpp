#pragma once
// A chain of checkpoints passed in list order: only the current one is shown and listened to, and
// the guide arrow points at it; after the last, the arrow goes.
#include <cstdint>
#include <vector>

#include "platform/core/component.hpp"
#include "vehicles/checkpoint.hpp"
#include "vehicles/look_at_target_controller.hpp"

namespace cb::game {

class CheckpointController : public Component {
    CB_CLASS(CheckpointController)
    std::vector<Handle<Checkpoint>> CheckpointsList;
    Handle<LookAtTargetController> Arrow;
    Handle<Checkpoint> CurrentCheckpoint;
    std::int32_t CheckpointId = 0;

    void SetCurrentCheckpoint(Handle<Checkpoint> checkpoint);
    void CheckpointActivated();

    void onFirstFrame() override;

private:
    void unsubscribe(Checkpoint& c);
    std::uint64_t subscription_ = 0;  // our handler's token on CurrentCheckpoint's event
};

}  // namespace cb::game
