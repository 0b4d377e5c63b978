// Clip players: cross-fades, blends, wrap modes, backwards play, events, curves, mixing.

#include "engine/anim/AnimationSystem.hpp"
#include "tests/engine/anim/AnimFixture.hpp"

using namespace hm;
using namespace hm::anim;
using namespace hm::anim::test;

namespace {

using ClipPlayerTest = AnimWorld;

// Walk and Run share the default layer and Hit is moved to layer 5. The fade takes 0.25 s, so Run
// gains 0.25 per frame; when it reaches full weight, Walk is stopped and rewound while Hit keeps
// playing at its own weight.
TEST_F(ClipPlayerTest, CrossFadeFadesInAndStopsOnlyItsOwnLayer) {
    auto& p = player({makeClip("Walk", 1, WrapMode::Loop), makeClip("Run", 1, WrapMode::Loop),
                      makeClip("Hit", 4, WrapMode::Loop)});
    p["Hit"].setLayer(5);
    p.play("Walk");
    p.play("Hit");
    p.crossFade("Run", 0.25f); // 4 frames

    const float runWeights[] = {0.25f, 0.5f, 0.75f, 1.0f};
    for (float expected : runWeights) {
        frames(1);
        EXPECT_FLOAT_EQ(p["Run"].weight(), expected);
        EXPECT_FLOAT_EQ(p["Hit"].weight(), 1.0f) << "another layer is untouched";
    }
    EXPECT_FALSE(p.isPlaying("Walk"));
    EXPECT_EQ(p["Walk"].weight(), 0.0f);
    EXPECT_EQ(p["Walk"].time(), 0.0f) << "a stopped clip rewinds";
    EXPECT_TRUE(p.isPlaying("Run"));
    EXPECT_TRUE(p.isPlaying("Hit"));
    EXPECT_FLOAT_EQ(p["Hit"].time(), 4 * kDt);
}

// Asking again for the clip already fading in must not restart the fade. If each call began a new
// 0.25 s fade from the current weight, four frames would reach about 0.68 instead of 1.
TEST_F(ClipPlayerTest, CrossFadeCalledEveryFrameStillFinishesInTheFadeTime) {
    auto& p = player({makeClip("Walk", 1, WrapMode::Loop), makeClip("Run", 1, WrapMode::Loop)});
    p.play("Walk");
    for (int i = 0; i < 4; ++i) {
        p.crossFade("Run", 0.25f);
        frames(1);
    }
    EXPECT_FLOAT_EQ(p["Run"].weight(), 1.0f);
    EXPECT_FALSE(p.isPlaying("Walk"));
}

// 9 frames of 1/60 s are 0.15 s, half of the default fade. The 10 after that bring the total to
// about 0.317 s, one frame past the end, so rounding cannot leave the fade unfinished.
TEST_F(ClipPlayerTest, DefaultFadeIsPointThreeSeconds) {
    auto& p = player({makeClip("Walk", 1, WrapMode::Loop), makeClip("Run", 1, WrapMode::Loop)});
    p.play("Walk");
    p.crossFade("Run");
    world.run(9, 1.0f / 60.0f); // 0.15 s
    EXPECT_NEAR(p["Run"].weight(), 0.5f, 1e-4f);
    EXPECT_NEAR(p["Walk"].weight(), 0.5f, 1e-4f);
    world.run(10, 1.0f / 60.0f);
    EXPECT_FALSE(p.isPlaying("Walk"));
}

// Unlike a cross-fade, a blend moves the weight of one clip and touches no other, so Walk and Hit
// can both be playing on one layer.
TEST_F(ClipPlayerTest, BlendRaisesWeightWithoutStoppingOthers) {
    auto& p = player({makeClip("Walk", 1, WrapMode::Loop), makeClip("Hit", 1, WrapMode::Loop)});
    p.play("Walk");
    p.blend("Hit", 1.0f, 0.25f);
    frames(2);
    EXPECT_FLOAT_EQ(p["Hit"].weight(), 0.5f);
    EXPECT_TRUE(p.isPlaying("Walk")) << "blend leaves the same layer alone";
    EXPECT_FLOAT_EQ(p["Walk"].weight(), 1.0f);
    // Goes down from the 0.5 reached so far, not from 1, and must arrive at exactly 0.
    p.blend("Hit", 0.0f, 0.25f);
    frames(4);
    EXPECT_EQ(p["Hit"].weight(), 0.0f);
    EXPECT_TRUE(p.isPlaying("Hit")) << "a blend to 0 keeps the clip playing";
}

// Playing the current clip again keeps its playhead, so game code may call play every frame.
// Playing another clip of the layer stops the first with no fade.
TEST_F(ClipPlayerTest, PlayStopsTheLayerAtOnceWithoutRewindingItself) {
    auto& p = player({makeClip("Walk", 1, WrapMode::Loop), makeClip("Run", 1, WrapMode::Loop)});
    p.play("Walk");
    frames(2);
    p.play("Walk");
    EXPECT_FLOAT_EQ(p["Walk"].time(), 2 * kDt);
    p.play("Run");
    EXPECT_FALSE(p.isPlaying("Walk"));
    EXPECT_EQ(p["Run"].weight(), 1.0f);
    p.stop();
    EXPECT_FALSE(p.isPlaying());
}

// One row of the playback table. The field time is the raw playhead, which may pass the length or
// go below 0, and local is the position inside the clip after the wrap mode has been applied.
struct WrapCase {
    const char* name;
    WrapMode mode;
    float speed;
    int frames;
    float time, local;
    bool playing;
};

class WrapModes : public AnimWorld, public ::testing::WithParamInterface<WrapCase> {};

TEST_P(WrapModes, PlayheadAfterFrames) {
    const WrapCase& c = GetParam();
    auto& p = player({makeClip("C", 1, c.mode)});
    // The speed is set before play because it decides where the clip starts: a negative one begins
    // at the end.
    p["C"].setSpeed(c.speed);
    p.play("C");
    frames(c.frames);
    const ClipState& s = p["C"];
    EXPECT_EQ(s.enabled(), c.playing);
    EXPECT_FLOAT_EQ(s.time(), c.time);
    // The clips here are 1 s long, so normalised time and time in seconds are the same number.
    EXPECT_FLOAT_EQ(s.normalizedTime(), c.time);
    EXPECT_FLOAT_EQ(s.localTime(), c.local);
}

// 20 frames are 1.25 s. Loop maps that to 0.25, PingPong runs back to 2 - 1.25 = 0.75, and
// ClampForever holds 1. Backwards, the playhead starts at 1 and reaches 1 - 1.25 = -0.25, which
// loops to 0.75. A Once clip that reaches either end stops and reads 0.
INSTANTIATE_TEST_SUITE_P(
    Modes, WrapModes,
    ::testing::Values(WrapCase{"OnceMidway", WrapMode::Once, 1, 8, 0.5f, 0.5f, true},
                      WrapCase{"OnceAtEndStopsAndRewinds", WrapMode::Once, 1, 16, 0.0f, 0.0f, false},
                      WrapCase{"OncePastEnd", WrapMode::Once, 1, 20, 0.0f, 0.0f, false},
                      WrapCase{"LoopTimeKeepsGrowing", WrapMode::Loop, 1, 20, 1.25f, 0.25f, true},
                      WrapCase{"PingPongComesBack", WrapMode::PingPong, 1, 20, 1.25f, 0.75f, true},
                      WrapCase{"ClampHoldsLastPose", WrapMode::ClampForever, 1, 20, 1.25f, 1.0f, true},
                      WrapCase{"HalfSpeed", WrapMode::Loop, 0.5f, 8, 0.25f, 0.25f, true},
                      WrapCase{"BackwardsFromTheEnd", WrapMode::Once, -1, 4, 0.75f, 0.75f, true},
                      WrapCase{"BackwardsStopsAtStart", WrapMode::Once, -1, 16, 0.0f, 0.0f, false},
                      WrapCase{"BackwardsLoop", WrapMode::Loop, -1, 20, -0.25f, 0.75f, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ClipPlayerTest, TimeSetOnAStoppedClipIsWhereItStarts) {
    // A hit reaction: normalised time is set first, then the clip is faded in.
    auto& p = player({makeClip("Hit", 2)});
    p["Hit"].setNormalizedTime(0.25f);
    EXPECT_FLOAT_EQ(p["Hit"].time(), 0.5f);
    // Starting a stopped clip must keep the time set on it, or the half second skipped above would
    // be played after all.
    p.crossFade("Hit", 0.25f);
    frames(1);
    EXPECT_FLOAT_EQ(p["Hit"].time(), 0.5f + kDt);
    // Played out, it stops and reads 0 again, so the next hit reacts the same way.
    frames(40);
    EXPECT_FALSE(p.isPlaying("Hit"));
    EXPECT_EQ(p["Hit"].normalizedTime(), 0.0f);
}

TEST_F(ClipPlayerTest, ResettingTheTimeOfALoopRestartsTheSwing) {
    // Game code compares the playhead with the length and rewinds it: time must get there.
    auto& p = player({makeClip("AttackAxe", 0.5f, WrapMode::Loop)});
    p.crossFade("AttackAxe");
    int restarts = 0;
    for (int i = 0; i < 40; ++i) {
        frames(1);
        // The playhead of a loop keeps growing past the length instead of wrapping. If it wrapped,
        // it would read 0 at the eighth frame and this test would never be true. One swing takes 8
        // frames, so 40 frames give 5 restarts.
        if (p["AttackAxe"].time() >= p["AttackAxe"].length()) {
            p["AttackAxe"].setTime(0);
            ++restarts;
        }
    }
    EXPECT_EQ(restarts, 5); // 40 frames = 2.5 s of 0.5 s swings
}

// The events are listed out of time order and must still fire by time. One at 0 fires when the
// clip starts, and one at the very end fires before the clip stops.
TEST_F(ClipPlayerTest, EventsCallOperationsInOrderOncePerPass) {
    auto& p = player({makeClip("Swing", 1, WrapMode::Once,
                               {{1.0f, "End", {}}, {0.0f, "Begin", {}}, {0.5f, "Mid", reflect::Value{3}}}),
                      makeClip("Loop", 0.5f, WrapMode::Loop, {{0.25f, "Mid", reflect::Value{7}}})});
    p.play("Swing");
    frames(8);
    EXPECT_EQ(receiver->calls, (std::vector<std::string>{"Begin", "Mid3"}));
    frames(8);
    EXPECT_EQ(receiver->calls, (std::vector<std::string>{"Begin", "Mid3", "End"}));
    EXPECT_FALSE(p.isPlaying("Swing"));
    frames(8);
    EXPECT_EQ(receiver->calls.size(), 3u) << "a stopped clip fires nothing";

    receiver->calls.clear();
    p["Loop"].setLayer(1);
    p.play("Loop");
    // The last frame lands exactly on 1.25 s, the third time the event comes round, and that
    // counts as passed.
    frames(20); // 1.25 s: passes 0.25, 0.75, 1.25
    EXPECT_EQ(receiver->calls, (std::vector<std::string>{"Mid7", "Mid7", "Mid7"}));
}

// The event sits at 0.1 s and is passed in the second frame, which ends at 0.125 s. With no
// operation of that name on the object, the call becomes a warning.
TEST_F(ClipPlayerTest, EventWithoutReceiverWarns) {
    auto& p = player({makeClip("Swing", 0.25f, WrapMode::Once, {{0.1f, "Nobody", {}}})});
    p.play("Swing");
    frames(4);
    EXPECT_TRUE(logged("'Nobody'"));
}

// Values between keys are interpolated: at 0.25 s the curve is halfway from 0 to 1 and gives 0.5.
// Where an Animator goes back to the rest value, a clip player leaves the field as the clip last
// wrote it.
TEST_F(ClipPlayerTest, CurvesDriveAFloatFieldAndLeaveTheLastValue) {
    auto flash = makeClip("Flash", 1);
    flash->curves.push_back({"", "Receiver", "intensity", {{0, 0}, {0.5f, 1}, {1, 0.2f}}});
    auto& p = player({flash});
    p.play("Flash");
    frames(4);
    EXPECT_FLOAT_EQ(receiver->intensity, 0.5f);
    frames(4);
    EXPECT_FLOAT_EQ(receiver->intensity, 1.0f);
    // 18 frames in total pass the 1 s end, so no frame lands on the last key. Its value still has
    // to be written before the clip stops.
    frames(10);
    EXPECT_FALSE(p.isPlaying());
    EXPECT_FLOAT_EQ(receiver->intensity, 0.2f) << "the final key is written as the clip ends";
}

// The component exists but the field does not. The curve is skipped and reported once, not on each
// of the three frames.
TEST_F(ClipPlayerTest, CurveOnAMissingFieldWarnsOnce) {
    auto flash = makeClip("Flash", 1);
    flash->curves.push_back({"", "Receiver", "nope", {{0, 1}}});
    auto& p = player({flash});
    p.play("Flash");
    frames(3);
    int warnings = 0;
    for (const auto& t : world.log().texts())
        warnings += t.find("Receiver.nope") != std::string::npos;
    EXPECT_EQ(warnings, 1);
}

// The bones form a chain from the object through Spine and Arm to Hand, with Leg beside it. A
// recursive entry covers the bone and what hangs below it, but not its parent; one that is not
// recursive covers the bone alone.
TEST_F(ClipPlayerTest, MixingTransformsRestrictTheBonesAClipDrives) {
    auto& spine = scene->createObject("Spine", obj);
    auto& arm = scene->createObject("Arm", &spine);
    auto& hand = scene->createObject("Hand", &arm);
    auto& leg = scene->createObject("Leg", obj);
    auto& p = player({makeClip("Hit", 1), makeClip("Walk", 1)});
    // The player takes a clip name and the state takes the bone directly; both add to the list of
    // that clip, with recursive as the default.
    p.addMixingTransform("Hit", spine.transform());
    p["Walk"].addMixingTransform(arm.transform(), /*recursive=*/false);

    struct Case {
        const char* clip;
        core::SceneObject* bone;
        bool affected;
    } cases[] = {{"Hit", &spine, true}, {"Hit", &hand, true},   {"Hit", &leg, false},   {"Hit", obj, false},
                 {"Walk", &arm, true},  {"Walk", &hand, false}, {"Walk", &spine, false}};
    for (const auto& c : cases)
        EXPECT_EQ(p[c.clip].affects(c.bone->transform()), c.affected) << c.clip << " on " << c.bone->name();
    ASSERT_EQ(p["Hit"].mixingTransforms().size(), 1u);
    EXPECT_TRUE(p["Hit"].mixingTransforms()[0].recursive);
    p["Hit"].removeMixingTransform(spine.transform());
    EXPECT_TRUE(p["Hit"].affects(leg.transform())) << "no mixing transforms = the whole object";
}

TEST_F(ClipPlayerTest, UnknownClipWarnsAndIsHarmless) {
    auto& p = player({makeClip("Walk", 1)});
    EXPECT_FALSE(p.play("Nope"));
    p.crossFade("Nope");
    ClipState& s = p["Nope"];
    s.setSpeed(2);
    EXPECT_EQ(s.length(), 0.0f);
    EXPECT_TRUE(logged("no clip named 'Nope'"));
    int warnings = 0;
    for (const auto& t : world.log().texts())
        warnings += t.find("'Nope'") != std::string::npos;
    EXPECT_EQ(warnings, 1) << "a name asked for every frame is reported once";
    EXPECT_FALSE(p.isPlaying());
}

// The state is known by "Walk" alone. The full asset name finds nothing, and find reports that
// with a null pointer.
TEST_F(ClipPlayerTest, StateNameIsTheLastPartOfTheAssetName) {
    auto& p = player({makeClip("Zombie/Walk", 1)});
    EXPECT_NE(p.find("Walk"), nullptr);
    EXPECT_EQ(p.find("Zombie/Walk"), nullptr);
}

// Neither disabling the player nor deactivating its object stops or rewinds the clip. The two
// pauses of two frames are left out of the time, so it resumes at 2 frames and ends at 4.
TEST_F(ClipPlayerTest, AdvancesOnlyWhileActiveAndEnabled) {
    auto& p = player({makeClip("Walk", 4, WrapMode::Loop)});
    p.play("Walk");
    frames(2);
    p.setEnabled(false);
    frames(2);
    EXPECT_FLOAT_EQ(p["Walk"].time(), 2 * kDt);
    p.setEnabled(true);
    obj->setActive(false);
    frames(2);
    EXPECT_FLOAT_EQ(p["Walk"].time(), 2 * kDt);
    obj->setActive(true);
    frames(2);
    EXPECT_FLOAT_EQ(p["Walk"].time(), 4 * kDt);
}

TEST_F(ClipPlayerTest, PlayAutomaticallyStartsTheDefaultClip) {
    auto& p = obj->addComponent<ClipPlayer>(); // created on a live object: activates now
    EXPECT_FALSE(p.isPlaying());
    auto& other = scene->createObject("Door");
    // The door is inactive while its clip is assigned, so the clip is in place when activation
    // looks for one to start. The first player activated with none and stays silent.
    other.setActive(false);
    auto& door = other.addComponent<ClipPlayer>();
    door.clip = makeClip("Open", 1);
    other.setActive(true);
    EXPECT_TRUE(door.isPlaying("Open"));
    EXPECT_FALSE(p.play()) << "no default clip";
}

// A spawned copy takes over the clip list, but its states start fresh and stopped although the
// original is playing. The system then counts two players, so the copy has been registered as
// well.
TEST_F(ClipPlayerTest, SpawnedCopyHasTheClipsButNotThePlayback) {
    auto& p = player({makeClip("Walk", 1, WrapMode::Loop)});
    p.play("Walk");
    frames(3);
    auto& copy = *world.spawn(*obj);
    auto* cp = copy.getComponent<ClipPlayer>();
    ASSERT_NE(cp, nullptr);
    EXPECT_NE(cp->find("Walk"), nullptr);
    EXPECT_FALSE(cp->isPlaying("Walk"));
    EXPECT_EQ(world.service<AnimationSystem>().playerCount(), 2u);
}

} // namespace
