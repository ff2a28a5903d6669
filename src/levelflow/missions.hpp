#pragma once
// The mission statement banner: types a statement onto a UI text one character (UTF-8 code point)
// per tick.
#include <cstdint>
#include <string>

#include "platform/audio/audio_clip.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/core/component.hpp"
#include "platform/ui/text.hpp"

namespace cb::game {

class Missions : public Component {
    CB_CLASS(Missions)
    Handle<AudioClip> clip;  // kept for the scene; the banner plays no sound
    std::string mission1;
    std::string mission2 = "Criminal is Breaking Out his Gang Members";
    std::int32_t l = 0;  // characters shown so far: the index of the next one
    Handle<Text> missionTextMesh;
    Handle<AudioSource> audioSource;  // kept for the scene
    bool isMissionTyping = false;    // true once the whole text is shown; stops the ticks

    // Typewriter 1: `str` from the start, one character every `showtime` scaled seconds.
    void StartMissionMessage(float showtime, std::string str);
    // Typewriter 2: `mission2` from character `l`, one every 0.1 s, after whatever is shown.
    void StartMissionMessage();
    void missionOne(std::string st);
    void missionTwo(std::string st);
    void DeActiveUIlable() {}

private:
    void typeOne(std::string_view st);
    void typeTwo(std::string_view st);
    Routine typewriterOne(float pace, std::string s);
    Routine typewriterTwo(std::string s);
};

}  // namespace cb::game
