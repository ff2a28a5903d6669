/*
 * Leads through a list of checkpoints by moving a single subscription along it. The first frame
 * hides them all and selects the first; each event from the selected one advances the index and
 * selects the next. The index, CurrentCheckpoint and the token belong together and change
 * together.
 */
#include "vehicles/checkpoint_controller.hpp"

#include "platform/core/refs.hpp"
#include "platform/core/scene_object.hpp"

namespace cb::game {

CB_REGISTER(CheckpointController, Component) {
    t.field("CheckpointsList", &CheckpointController::CheckpointsList);
    t.field("Arrow", &CheckpointController::Arrow);
    t.field("CurrentCheckpoint", &CheckpointController::CurrentCheckpoint);
    t.field("CheckpointId", &CheckpointController::CheckpointId);
    t.op("CheckpointActivated", &CheckpointController::CheckpointActivated);
    t.op("SetCurrentCheckpoint", &CheckpointController::SetCurrentCheckpoint);
}

void CheckpointController::onFirstFrame() {
    if (CheckpointsList.empty()) return;
    for (const Handle<Checkpoint>& c : CheckpointsList) c->object().setActive(false);
    CheckpointId = 0;
    SetCurrentCheckpoint(CheckpointsList.front());
}

void CheckpointController::unsubscribe(Checkpoint& c) {
    c.CheckpointActivated.remove(subscription_);
    // Zero matches no handler, so a second call would remove nothing.
    subscription_ = 0;
}

void CheckpointController::SetCurrentCheckpoint(Handle<Checkpoint> next) {
    Checkpoint& checkpoint = *next;
    if (Checkpoint* current = CurrentCheckpoint.get()) {
        current->object().setActive(false);
        // Must come before CurrentCheckpoint changes, since the token is good only on the old
        // checkpoint's event.
        unsubscribe(*current);
    }
    CurrentCheckpoint = checkpoint;
    // The handler holds a handle, not `this`, so it does nothing once the controller is gone.
    const Handle<CheckpointController> self(this);
    subscription_ = checkpoint.CheckpointActivated.add([self] {
        if (CheckpointController* c = self.get()) c->CheckpointActivated();
    });
    Arrow->Target = checkpoint.transform();
    checkpoint.object().setActive(true);
}

void CheckpointController::CheckpointActivated() {
    ++CheckpointId;
    // With three checkpoints the index runs 0, 1, 2; passing the third makes it 3 and ends the
    // chain.
    if (CheckpointId >= static_cast<std::int32_t>(CheckpointsList.size())) {
        Checkpoint& last = *CurrentCheckpoint;
        last.object().setActive(false);
        unsubscribe(last);
        Arrow->object().setActive(false);
        return;
    }
    SetCurrentCheckpoint(entry(CheckpointsList, CheckpointId, "CheckpointsList"));
}

}  // namespace cb::game
