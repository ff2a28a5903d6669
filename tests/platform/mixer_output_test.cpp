// The mixer output on SDL's dummy audio driver (no sound card needed): one-shots take a channel,
// a looping source plays at its pitch and follows each change, music comes and goes with the
// settings, and a missing device leaves the game silent with one line.
#include <cstdlib>

#include <SDL.h>

#include "app/sounds.hpp"
#include "app/window_runner.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/audio/mixer_output.hpp"
#include "platform/core/scene_object.hpp"
#include "support/engine_fixture.hpp"
#include "vehicles/engine_sound.hpp"

namespace mixertest {

// Starts a scene whose sources are handed to the mixer by direct calls, so a test decides exactly
// when a sound starts, changes or stops. The raw pointers belong to the scene or to own, and are
// only good while those live.
struct MixerTest : cbtest::EngineFixture {
    cb::MixerOutput* mixer = nullptr;
    cb::AudioSource* loop = nullptr;
    cb::AudioSource* shots = nullptr;
    cb::AudioClip* click = nullptr;
    cb::AudioClip* unknown = nullptr;

    static std::unique_ptr<cb::MixerOutput> openDummy() {
        // SDL reads the driver name when audio is opened, so it has to be set before the call to
        // open. The last argument replaces a value that is already there.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        std::string error;
        auto m = cb::MixerOutput::open(cb::app::makeSounds(), error);
        EXPECT_TRUE(m) << error;
        return m;
    }
    void SetUp() override {
        // The engine's recorder gives way to a mixer for these tests: the scene's sources reach it.
        auto m = openDummy();
        // The failure was recorded inside openDummy; skipping here keeps the test body from using
        // a null mixer.
        if (!m) GTEST_SKIP();
        // The plain pointer is taken before the move, which leaves m empty.
        mixer = m.get();
        own = std::move(m);
        start([this](cb::Scene& s) {
            click = &s.createAsset<cb::AudioClip>("Button Click", 0.06);
            unknown = &s.createAsset<cb::AudioClip>("No Such Sound", 0.1);
            auto& o = s.createObject("Engine");
            loop = &o.addComponent<cb::AudioSource>();
            loop->clip = &s.createAsset<cb::AudioClip>("Helicopter Engine", 1.0);
            loop->loop = true;
            shots = &s.createObject("Buttons").addComponent<cb::AudioSource>();
        });
    }
    std::unique_ptr<cb::MixerOutput> own;
};

// The mixer stands in as the engine's output by calling it as the sources would.
TEST_F(MixerTest, OneShotsTakeAChannelUnlessMutedOrUnknown) {
    EXPECT_EQ(mixer->playingChannels(), 0);
    mixer->playOneShot(*shots, *click, 1.0f);
    EXPECT_EQ(mixer->playingChannels(), 1);
    mixer->playOneShot(*shots, *unknown, 1.0f);
    EXPECT_EQ(mixer->playingChannels(), 1) << "no samples: silent, with a warning";
    EXPECT_TRUE(loggedPart("no samples for 'No Such Sound'"));
    // The dummy device plays in real time: wait for the click to end, however slow the machine
    // (a guard against hanging, not a timing).
    for (int k = 0; k < 1000 && mixer->playingChannels() > 0; ++k) SDL_Delay(10);
    EXPECT_EQ(mixer->playingChannels(), 0) << "a one-shot ends by itself";
    mixer->setMuted(true);
    mixer->playOneShot(*shots, *click, 1.0f);
    EXPECT_EQ(mixer->playingChannels(), 0);
}

TEST_F(MixerTest, ALoopPlaysAtItsSourcesPitchAndFollowsIt) {
    // A pitch of 0 must still count as a running loop: it holds a channel and reads back as 0,
    // while a source with no loop reads as -1.
    loop->setPitch(0.0f);
    mixer->play(*loop);
    EXPECT_EQ(mixer->loopPitch(*loop), 0.0f);
    EXPECT_EQ(mixer->playingChannels(), 1);
    for (float p : {0.5f, 1.0f, 1.8f}) {
        loop->setPitch(p);
        // The new pitch is handed over by update, without stopping the loop and playing it again.
        mixer->update(*loop);
        EXPECT_FLOAT_EQ(mixer->loopPitch(*loop), p);
    }
    mixer->stop(*loop);
    EXPECT_EQ(mixer->loopPitch(*loop), -1.0f);
    EXPECT_EQ(mixer->playingChannels(), 0);
}

TEST_F(MixerTest, MusicFollowsTheSettingsAndTheMenu) {
    mixer->setMusic("Menu Music", true);
    EXPECT_TRUE(mixer->musicPlaying());
    mixer->setVolumes({1.0f, 1.0f, /*music=*/false});
    EXPECT_FALSE(mixer->musicPlaying());
    // Turning music back on is enough to hear it again: the wanted track is remembered while the
    // setting is off, so no second setMusic call is needed.
    mixer->setVolumes({1.0f, 1.0f, true});
    EXPECT_TRUE(mixer->musicPlaying());
    mixer->setMusic("Menu Music", false);  // a level
    EXPECT_FALSE(mixer->musicPlaying());
}

TEST(SoundBank, EverySoundTheScenesNameIsMadeAndNotSilent) {
    const auto bank = cb::app::makeSounds();
    for (const char* name : {"Button Click", "Typewriter Click", "Countdown Beep", "Helicopter Engine", "Car Engine", "Menu Music"}) {
        SCOPED_TRACE(name);
        // The check comes before at(), which would throw on a missing name and hide which sound
        // was at fault.
        ASSERT_TRUE(bank.count(name));
        const auto& s = bank.at(name);
        ASSERT_FALSE(s.empty());
        int peak = 0;
        // Samples are widened to int before abs, so the most negative 16-bit value would give
        // 32768 instead of overflowing.
        for (auto v : s) peak = std::max(peak, std::abs(static_cast<int>(v)));
        EXPECT_GT(peak, 3000);
        EXPECT_LT(peak, 32767) << "not clipped";
    }
    // As many samples as the rate make exactly one second, the length the fixture also gives its
    // engine clip.
    EXPECT_EQ(bank.at("Helicopter Engine").size(), static_cast<std::size_t>(cb::MixerOutput::kRate)) << "one second, looped";
}

TEST(EnginePitch, RisesWithSpeedEitherWayAndStopsAtTheTop) {
    const struct {
        // The pitch is idle plus range times the share of top speed: 0.7 + 1.1 * 10 / 20 = 1.25.
        // The sign of the speed is dropped, and the share stops at 1, so 80 gives 1.8 just as 20
        // does.
        float speed, want;
    } cases[] = {{0.0f, 0.7f}, {10.0f, 1.25f}, {-10.0f, 1.25f}, {20.0f, 1.8f}, {80.0f, 1.8f}};
    for (const auto& c : cases) EXPECT_FLOAT_EQ(cb::game::enginePitch(c.speed, 0.7f, 1.1f, 20.0f), c.want) << c.speed;
    EXPECT_FLOAT_EQ(cb::game::enginePitch(5.0f, 0.7f, 1.1f, 0.0f), 0.7f) << "no top speed: idle, no division by zero";
}

TEST(NoSoundDevice, OneInfoLineAndTheGameRunsSilent) {
    cb::Logger::instance().setEcho(false);
    cb::Logger::instance().clearCapture();
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    auto out = cb::app::openSound({});
    // The variable belongs to the whole process, so it is removed before a later test opens audio.
    unsetenv("SDL_AUDIODRIVER");
    ASSERT_TRUE(out);
    EXPECT_TRUE(dynamic_cast<cb::SilentOutput*>(out.get()));
    int lines = 0;
    for (auto& l : cb::Logger::instance().lines()) lines += l.text.starts_with("sound: no audio device") ? 1 : 0;
    EXPECT_EQ(lines, 1);
    // The total is checked as well, so a second message with other words would also fail the test.
    EXPECT_EQ(cb::Logger::instance().lines().size(), 1u);
}

}  // namespace mixertest
