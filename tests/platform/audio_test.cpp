// Audio sources: one-shots recorded headless and forwarded to the engine's audio output.
#include "support/engine_fixture.hpp"
#include "platform/audio/audio_output.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/core/scene_object.hpp"

namespace audiotest {

struct AudioTest : cbtest::EngineFixture {
    cb::AudioSource* source = nullptr;
    cb::AudioClip* click = nullptr;
    cb::AudioClip* engineHum = nullptr;
    cb::AudioRecorder* output = nullptr;

    AudioTest() {
        // A dynamic_cast to a reference throws when the type does not match, so an engine with
        // another kind of output fails here instead of leaving a null pointer for the tests.
        output = &dynamic_cast<cb::AudioRecorder&>(engine.service<cb::AudioOutput>());
        start([this](cb::Scene& s) {
            click = &s.createAsset<cb::AudioClip>("click", 0.1);
            // Recorded calls carry the asset's name, so engineHum shows up as "rotor" in the
            // expected lists.
            engineHum = &s.createAsset<cb::AudioClip>("rotor", 2.0);
            source = &s.createObject("Manager").addComponent<cb::AudioSource>();
            source->clip = engineHum;
            source->loop = true;
        });
    }
};

TEST_F(AudioTest, OneShotsAreRecordedInOrderAndReachTheOutput) {
    source->playOneShot(click);
    source->playOneShot(engineHum, 0.5f);
    source->playOneShot(click);
    EXPECT_EQ(source->oneShots(), (std::vector<std::string>{"click", "rotor", "click"}));
    EXPECT_EQ(output->calls(), (std::vector<std::string>{"one-shot click", "one-shot rotor", "one-shot click"}));
}

TEST_F(AudioTest, MissingClipOrInactiveSourcePlaysNothing) {
    // An empty handle and a hidden object each cause a log line, and neither the source nor the
    // output records a call.
    source->playOneShot(cb::Handle<cb::AudioClip>());
    EXPECT_TRUE(loggedPart("one-shot with no clip"));
    source->object().setActive(false);
    source->playOneShot(click);
    EXPECT_TRUE(loggedPart("the source is not active"));
    EXPECT_TRUE(source->oneShots().empty());
    EXPECT_TRUE(output->calls().empty());
}

TEST_F(AudioTest, PitchAndLoopingClipThroughTheTable) {
    const cb::FieldInfo* pitch = source->type().field("pitch");
    ASSERT_NE(pitch, nullptr);
    // set() returns an error text, so an empty string means the value was taken. The double 1.2
    // ends up as the float that pitch() returns.
    EXPECT_EQ(pitch->set(*source, cb::Value::ofDouble(1.2)), "");
    EXPECT_FLOAT_EQ(source->pitch(), 1.2f);
    EXPECT_FLOAT_EQ(static_cast<float>(pitch->get(*source).f), 1.2f);

    source->play();
    EXPECT_TRUE(source->isPlaying());
    source->object().setActive(false);  // a hidden source falls silent
    EXPECT_FALSE(source->isPlaying());
    EXPECT_EQ(output->calls(), (std::vector<std::string>{"play rotor", "stop rotor"}));
}

// A long run keeps only the latest calls, oldest first, and a cleared recorder starts over.
TEST_F(AudioTest, RecorderKeepsTheLatestCallsInOrder) {
    const std::size_t n = cb::AudioRecorder::kHistory;
    for (std::size_t k = 0; k < n + 3; ++k) {
        source->playOneShot(k % 2 ? engineHum : click);
        if (k == n + 1) source->play();
    }
    const auto& calls = output->calls();
    ASSERT_EQ(calls.size(), n);
    // n + 4 calls in all: the first four went.
    EXPECT_EQ(calls.front(), "one-shot click");
    // Even k plays click and odd k plays rotor. The oldest call left is k = 4; the tail is k = n +
    // 1, the play, then k = n + 2. The expected names hold only while kHistory is even.
    EXPECT_EQ(calls[n - 3], "one-shot rotor");
    EXPECT_EQ(calls[n - 2], "play rotor");
    EXPECT_EQ(calls.back(), "one-shot click");
    output->clear();
    EXPECT_TRUE(output->calls().empty());
    // The source was started inside the loop, so stopping it still reaches the output after the
    // history was cleared.
    source->stop();
    EXPECT_EQ(output->calls(), (std::vector<std::string>{"stop rotor"}));
}

}  // namespace audiotest
