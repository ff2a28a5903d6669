#include "levelflow/missions.hpp"

#include <stdexcept>
#include <string_view>
#include <utility>

#include "platform/core/scene_object.hpp"

namespace cb::game {

namespace {
// Bytes of the UTF-8 character that starts at `at`. In damaged text a cut-short sequence or a stray
// byte counts as one character, so typing never stalls and never splits a good character.
std::size_t characterBytes(std::string_view s, std::size_t at) {
    const auto lead = static_cast<unsigned char>(s[at]);
    const std::size_t n = lead < 0xc2 ? 1 : lead < 0xe0 ? 2 : lead < 0xf0 ? 3 : lead < 0xf5 ? 4 : 1;
    std::size_t k = 1;
    while (k < n && at + k < s.size() && (static_cast<unsigned char>(s[at + k]) & 0xc0) == 0x80) ++k;
    return k;
}

std::int32_t characterCount(std::string_view s) {
    std::int32_t n = 0;
    for (std::size_t at = 0; at < s.size(); at += characterBytes(s, at)) ++n;
    return n;
}

// Character `index` (counting from 0) of `s`.
std::string_view characterAt(std::string_view s, std::int32_t index) {
    std::size_t at = 0;
    for (std::int32_t k = 0; at < s.size(); ++k) {
        const std::size_t n = characterBytes(s, at);
        if (k == index) return s.substr(at, n);
        at += n;
    }
    throw std::out_of_range("character " + std::to_string(index) + " of a text of " +
                            std::to_string(characterCount(s)) + " characters");
}
}  // namespace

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
    // Room for the whole statement now, so typing it allocates nothing a tick.
    missionTextMesh->reserveText(str.size());
    isMissionTyping = false;
    startRoutine(typewriterOne(showtime, std::move(str)));
}

void Missions::StartMissionMessage() {
    missionTextMesh->object().setActive(true);
    missionTextMesh->reserveText(missionTextMesh->text().size() + mission2.size());
    isMissionTyping = false;
    startRoutine(typewriterTwo(mission2));
}

void Missions::missionOne(std::string st) { typeOne(st); }

void Missions::missionTwo(std::string st) { typeTwo(st); }

void Missions::typeOne(std::string_view st) {
    if (l < characterCount(st)) {
        // The character comes from mission1, as typed by the first typewriter.
        missionTextMesh->appendText(characterAt(mission1, l));
        ++l;
    } else {
        isMissionTyping = true;
    }
}

void Missions::typeTwo(std::string_view st) {
    if (l >= characterCount(st)) {
        isMissionTyping = true;
        callLater("DeActiveUIlable", 5.0);
    } else {
        missionTextMesh->appendText(characterAt(mission2, l));
        ++l;
    }
}

// One routine types the whole statement, a tick at a time; a deactivated banner ends it. The
// flag is read before each wait, so a tick already waiting still types once after it is set.
Routine Missions::typewriterOne(float pace, std::string s) {
    while (!isMissionTyping) {
        co_await WaitSeconds(pace);
        typeOne(s);
    }
}

Routine Missions::typewriterTwo(std::string s) {
    while (!isMissionTyping) {
        co_await WaitSeconds(0.1);
        typeTwo(s);
    }
}

}  // namespace cb::game
