// Audio sources and the recording mixer: plays, one-shots, pauses, stops and clips that end.

#include "engine/audio/AudioMixer.hpp"
#include "engine/audio/AudioSource.hpp"
#include "engine/audio/Register.hpp"
#include "engine/core/World.hpp"

#include <gtest/gtest.h>

using namespace hm;
using namespace hm::audio;

namespace {

// One sixteenth of a second is exact in binary, so adding up frames brings no rounding: 16 frames
// are exactly 1 s.
constexpr float kDt = 0.0625f;

// Makes a clip with a name and a length but no samples; these tests follow events and game time,
// not sound.
std::shared_ptr<AudioClip> makeClip(std::string name, float length) {
    auto c = std::make_shared<AudioClip>();
    c->name = std::move(name);
    c->length = length;
    return c;
}

// A world with one object, "Zombie", that carries an AudioSource. The raw pointers belong to the
// world and are valid only as long as the object lives.
struct AudioTest : ::testing::Test {
    core::World world;
    core::Scene* scene = nullptr;
    core::SceneObject* obj = nullptr;
    AudioSource* source = nullptr;
    AudioMixer* mixer = nullptr;

    AudioTest() {
        registerTypes(world.types());
        world.log().capture();
        scene = &world.openScene(std::make_unique<core::Scene>("T"));
        obj = &scene->createObject("Zombie");
        source = &obj->addComponent<AudioSource>();
        mixer = &world.service<AudioMixer>();
        mixer->recordEvents();
        // Steps once while the source still has no clip, so nothing is played or recorded. The
        // tests therefore start at frame 1 and time kDt, which their expected event frames count
        // on.
        world.step(kDt);
    }
    // Reduces the recorded events to their kinds, oldest first, so that a whole sequence can be
    // compared at once.
    std::vector<AudioEventKind> kinds() const {
        std::vector<AudioEventKind> out;
        for (const auto& e : mixer->events())
            out.push_back(e.kind);
        return out;
    }
};

TEST_F(AudioTest, PlayIsRecordedWithEverythingATestAssertsOn) {
    source->clip = makeClip("ZombieVoice0", 2);
    source->volume = 0.75f;
    source->maxDistance = 50;
    source->play();
    ASSERT_EQ(mixer->events().size(), 1u);
    const AudioEvent& e = mixer->events()[0];
    EXPECT_EQ(e.kind, AudioEventKind::Play);
    EXPECT_EQ(e.source, "Zombie");
    EXPECT_EQ(e.clip, "ZombieVoice0");
    EXPECT_FLOAT_EQ(e.volume, 0.75f);
    EXPECT_FLOAT_EQ(e.volumeScale, 1.0f);
    // Frame 1 and time kDt come from the single step in the fixture; play() is recorded at once,
    // without waiting for the next step.
    EXPECT_EQ(e.frame, 1u);
    EXPECT_DOUBLE_EQ(e.time, kDt);
    EXPECT_EQ(e.sourceRef.get(), source);
    EXPECT_TRUE(source->isPlaying());
}

struct EndCase {
    const char* name;
    float length, pitch;
    bool loop;
    int framesStillPlaying; // playing after this many frames...
    int framesEnded;        // ...and no longer after this many (-1: never)
};

// Joins the ready-made world of AudioTest with one EndCase per run.
class ClipEnds : public AudioTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(ClipEnds, AfterItsLengthInGameTime) {
    const EndCase& c = GetParam();
    source->clip = makeClip("C", c.length);
    source->pitch = c.pitch;
    source->loop = c.loop;
    source->play();
    // The two frame counts enclose the moment of the end. At pitch 2 a clip of 1 s lasts 0.5 s,
    // which is 8 frames, so it still plays after 7 and has ended after 8. The clip of 0.02 s is
    // shorter than a frame: it is checked after 0 frames and is over after 1.
    world.run(c.framesStillPlaying, kDt);
    EXPECT_TRUE(source->isPlaying());
    if (c.framesEnded < 0) {
        // With the 30 frames before, this makes 130 frames or 8.125 s, so the looped clip of 0.5 s
        // wraps 16 times without recording an End.
        world.run(100, kDt);
        EXPECT_TRUE(source->isPlaying());
        EXPECT_TRUE(mixer->eventsOf(AudioEventKind::End).empty());
        return;
    }
    world.run(c.framesEnded - c.framesStillPlaying, kDt);
    EXPECT_FALSE(source->isPlaying());
    // Reaching the end sets the position back to 0.
    EXPECT_EQ(source->time(), 0.0f);
    ASSERT_EQ(mixer->eventsOf(AudioEventKind::End).size(), 1u);
    // The fixture has already used one frame, so a clip that ends after 16 frames is recorded at
    // frame 17.
    EXPECT_EQ(mixer->eventsOf(AudioEventKind::End)[0].frame, 1u + c.framesEnded);
    EXPECT_EQ(mixer->playingCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Lengths, ClipEnds,
                         ::testing::Values(EndCase{"OneSecond", 1, 1, false, 15, 16},
                                           EndCase{"DoublePitchHalvesIt", 1, 2, false, 7, 8},
                                           EndCase{"ThirdOfAFrame", 0.02f, 1, false, 0, 1},
                                           EndCase{"LoopNeverEnds", 0.5f, 1, true, 30, -1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AudioTest, OneShotsPlayOverTheClipWithoutTouchingIt) {
    source->clip = makeClip("Voice", 4);
    source->volume = 0.5f;
    source->play();
    // Moves the voice to 2 * kDt first; at position 0 a restart caused by a one-shot would go
    // unnoticed.
    world.run(2, kDt);
    source->playOneShot(makeClip("ZombieFoot", 0.3f), 1.5f);
    source->playOneShot(makeClip("ZombieFoot", 0.3f));
    EXPECT_EQ(source->clip->name, "Voice");
    EXPECT_FLOAT_EQ(source->time(), 2 * kDt);
    EXPECT_TRUE(source->isPlaying());

    const auto steps = mixer->playsOf("ZombieFoot");
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_EQ(steps[0].kind, AudioEventKind::OneShot);
    EXPECT_FLOAT_EQ(steps[0].volumeScale, 1.5f);
    // Loudness is the source's volume times the scale of the one-shot: 0.5 * 1.5 = 0.75.
    EXPECT_FLOAT_EQ(steps[0].loudness(), 0.75f);
    EXPECT_FLOAT_EQ(steps[1].volumeScale, 1.0f);

    // A one-shot on an idle source leaves it idle.
    auto& other = scene->createObject("SFX").addComponent<AudioSource>();
    other.playOneShot(makeClip("SledgeImpact", 1), 1.5f);
    EXPECT_FALSE(other.isPlaying());
    EXPECT_EQ(mixer->playsFrom("SFX").size(), 1u);
}

TEST_F(AudioTest, StopPauseAndRestart) {
    source->clip = makeClip("Music", 10);
    source->stop(); // nothing playing: nothing to record
    EXPECT_TRUE(mixer->events().empty());
    source->play();
    // Four frames are 0.25 s. The four paused frames add nothing and the four after unPause add
    // another 0.25 s, which gives the 0.5 s checked below.
    world.run(4, kDt);
    source->pause();
    EXPECT_FALSE(source->isPlaying());
    world.run(4, kDt);
    EXPECT_FLOAT_EQ(source->time(), 0.25f) << "paused time holds";
    source->unPause();
    world.run(4, kDt);
    EXPECT_FLOAT_EQ(source->time(), 0.5f);
    source->play(); // restarts from 0
    EXPECT_FLOAT_EQ(source->time(), 0.0f);
    source->stop();
    EXPECT_FALSE(source->isPlaying());
    // The second Play follows UnPause directly: restarting a source that is playing records no
    // Stop of its own.
    EXPECT_EQ(kinds(), (std::vector<AudioEventKind>{AudioEventKind::Play, AudioEventKind::Pause,
                                                    AudioEventKind::UnPause, AudioEventKind::Play,
                                                    AudioEventKind::Stop}));
}

TEST_F(AudioTest, ChangingTheClipOfAPlayingSourceTakesEffectOnPlay) {
    // Music change: stop, take the new clip, play.
    source->clip = makeClip("Track0", 60);
    source->loop = true;
    source->play();
    // The stop comes before the clip is swapped, so the Stop event still carries the name Track0.
    source->stop();
    source->clip = makeClip("Track1", 60);
    source->play();
    const auto& ev = mixer->events();
    ASSERT_EQ(ev.size(), 3u);
    EXPECT_EQ(ev[1].kind, AudioEventKind::Stop);
    EXPECT_EQ(ev[1].clip, "Track0");
    EXPECT_EQ(ev[2].clip, "Track1");
    EXPECT_TRUE(ev[2].loop);
}

TEST_F(AudioTest, MisuseWarnsAndRecordsNothing) {
    source->play(); // no clip
    source->playOneShot(nullptr);
    source->clip = makeClip("Voice", 1);
    // From here the clip is valid and the disabled source is the reason for the refusal.
    source->setEnabled(false);
    source->play();
    source->playOneShot(source->clip);
    EXPECT_TRUE(mixer->events().empty());
    // Four calls were refused, two for a missing clip and two for the disabled source, and each
    // should leave at least one line.
    EXPECT_GE(world.log().lines().size(), 4u);
}

// The recorded volume is held to 0..1, so 3 becomes 1 and -1 becomes 0, and a muted source records
// 0 whatever its volume is.
TEST_F(AudioTest, VolumeIsRecordedClampedAndMutedAsZero) {
    struct Case {
        float volume;
        bool mute;
        float recorded;
    } cases[] = {{0.4f, false, 0.4f}, {3.0f, false, 1.0f}, {-1.0f, false, 0.0f}, {0.8f, true, 0.0f}};
    source->clip = makeClip("V", 1);
    for (const auto& c : cases) {
        source->volume = c.volume;
        source->mute = c.mute;
        // Empties the list so that events()[0] belongs to this case. The source is still playing
        // from the case before, and starting it again adds just the one Play.
        mixer->clear();
        source->play();
        ASSERT_EQ(mixer->events().size(), 1u);
        EXPECT_FLOAT_EQ(mixer->events()[0].volume, c.recorded) << c.volume;
    }
}

TEST_F(AudioTest, DeactivatingTheObjectStopsTheSoundAndPlayOnAwakeRestartsIt) {
    auto& holder = scene->createObject("Thunder");
    // The object is made inactive before it gets the source, which leaves time to set the clip
    // before the source wakes.
    holder.setActive(false);
    auto& s = holder.addComponent<AudioSource>();
    s.clip = makeClip("Thunder", 5);
    EXPECT_TRUE(mixer->events().empty()) << "inactive: not awake yet";
    holder.setActive(true);
    EXPECT_TRUE(s.isPlaying());
    holder.setActive(false);
    EXPECT_FALSE(s.isPlaying());
    // Activating the object a second time plays the clip again, so playing on awake is not limited
    // to the first activation.
    holder.setActive(true);
    EXPECT_EQ(kinds(), (std::vector<AudioEventKind>{AudioEventKind::Play, AudioEventKind::Stop,
                                                    AudioEventKind::Play}));
}

TEST_F(AudioTest, DestroyedSourceEndsCleanly) {
    source->clip = makeClip("Explosion", 3);
    source->play();
    // From here obj and source must not be used again. The playing sound has to be recorded as
    // stopped exactly once.
    world.destroy(*obj);
    world.step(kDt);
    EXPECT_EQ(mixer->eventsOf(AudioEventKind::Stop).size(), 1u);
    // 60 frames are 3.75 s, longer than the clip of 3 s, so a voice left behind would reach its
    // end within this run.
    world.run(60, kDt); // nothing dangles in the mixer
    EXPECT_EQ(mixer->playingCount(), 0u);
}

TEST_F(AudioTest, OutputsHearEveryEvent) {
    // The output outlives this test body (closing the scene stops the source): share the list.
    auto heard = std::make_shared<std::vector<std::string>>();
    mixer->addOutput([heard](const AudioEvent& e) { heard->push_back(e.clip); });
    source->clip = makeClip("A", 1);
    source->play();
    source->playOneShot(makeClip("B", 1));
    // No step is taken before this check: outputs are called during play() and playOneShot()
    // themselves, in the order of the calls.
    EXPECT_EQ(*heard, (std::vector<std::string>{"A", "B"}));
}

} // namespace
