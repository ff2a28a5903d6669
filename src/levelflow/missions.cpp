#include "levelflow/missions.hpp"

#include <utility>

#include "platform/core/scene_object.hpp"

namespace cb::game {

CB_REGISTER(Missions, Component) {
    t.field("clip", &Missions::clip);
    t.field("mission1", &Missions::mission1);
    t.field("mission2", &Missions::mission2);
    t.field("l", &Missions::l);
    t.field("missionTextMesh", &Missions::missionTextMesh);
    t.field("audioSource", &Missions::audioSource);
    t.field("isMissionTyping", &Missions::isMissionTyping);
    t.op("StartMissionMessage", static_cast<void (Missions::*)(float, std::string)>(&Missions::StartMissionMessage));
    t.op("StartMissionMessage", static_cast<void (Missions::*)()>(&Missions::StartMissionMessage));
    t.op("missionOne", &Missions::missionOne);
    t.op("missionTwo", &Missions::missionTwo);
    t.op("DeActiveUIlable", &Missions::DeActiveUIlable);
}

void Missions::StartMissionMessage(float showtime, std::string str) {
    l = 0;
    mission1 = str;
    missionTextMesh->object().setActive(true);
    missionTextMesh->setText({});
    isMissionTyping = false;
    startRoutine(tickOne(showtime, std::move(str)));
}

void Missions::StartMissionMessage() {
    missionTextMesh->object().setActive(true);
    isMissionTyping = false;
    startRoutine(tickTwo(mission2));
}

void Missions::missionOne(std::string st) {
    if (l < static_cast<std::int32_t>(st.size())) {
        // The character comes from mission1, as typed by the first typewriter.
        missionTextMesh->setText(missionTextMesh->text() + mission1.at(static_cast<std::size_t>(l)));
        ++l;
    } else {
        isMissionTyping = true;
    }
}

void Missions::missionTwo(std::string st) {
    if (l >= static_cast<std::int32_t>(st.size())) {
        isMissionTyping = true;
        callLater("DeActiveUIlable", 5.0);
    } else {
        missionTextMesh->setText(missionTextMesh->text() + mission2.at(static_cast<std::size_t>(l)));
        ++l;
    }
}

// Each tick is its own routine that starts the next one, so a deactivated banner stops the chain.
Routine Missions::tickOne(float pace, std::string s) {
    if (isMissionTyping) co_return;
    co_await WaitSeconds(pace);
    missionOne(s);
    startRoutine(tickOne(pace, std::move(s)));
}

Routine Missions::tickTwo(std::string s) {
    if (isMissionTyping) co_return;
    co_await WaitSeconds(0.1);
    missionTwo(s);
    startRoutine(tickTwo(std::move(s)));
}

}  // namespace cb::game
