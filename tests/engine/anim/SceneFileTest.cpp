// Clips, controllers, clip players, animators and audio sources declared in a scene file.

#include "engine/audio/AudioMixer.hpp"
#include "engine/audio/AudioSource.hpp"
#include "engine/audio/Register.hpp"
#include "engine/scene/SceneLoader.hpp"
#include "tests/engine/anim/AnimFixture.hpp"

using namespace hm;
using namespace hm::anim;
using namespace hm::anim::test;

namespace {

// Asset keys carry a kind prefix, and components point at assets by the full key. The tests then
// ask for the short name: "clip:Zombie/Walk" is played as "Walk" and "audio:Growl" is recorded as
// "Growl". The controller lists "walk" before "idle", so starting in "idle" shows that
// defaultState decides and not the order of the states.
constexpr const char* kScene = R"({
  "scene": "Anim",
  "assets": {
    "clip:Zombie/Walk": { "length": 1.0, "wrapMode": 1,
                          "events": [ { "time": 0.5, "operation": "Mid", "arg": 4 } ] },
    "clip:Zombie/Hit": { "length": 0.5,
                         "curves": [ { "component": "Receiver", "field": "intensity",
                                       "keys": [[0, 1], [0.5, 0]] } ] },
    "clip:Idle": { "length": 2, "wrapMode": 1 },
    "controller:Animal": {
      "parameters": [ { "name": "Go", "type": 3 } ],
      "layers": [ { "defaultState": "idle",
                    "states": [ { "name": "walk", "clip": "clip:Zombie/Walk" },
                                { "name": "idle", "clip": "clip:Idle" } ],
                    "transitions": [ { "from": "idle", "to": "walk", "duration": 0,
                                       "conditions": [ { "parameter": "Go", "mode": 0 } ] } ] } ]
    },
    "audio:Growl": { "length": 0.5 }
  },
  "objects": [
    { "id": "z", "name": "Zombie", "components": [
        { "type": "Receiver" },
        { "type": "ClipPlayer", "fields": { "clips": ["clip:Zombie/Walk", "clip:Zombie/Hit"],
                                             "clip": "clip:Zombie/Walk" } },
        { "type": "AudioSource", "fields": { "clip": "audio:Growl", "volume": 0.75 } } ] },
    { "id": "deer", "name": "Deer", "components": [
        { "type": "Animator", "fields": { "controller": "controller:Animal" } } ] }
  ]
})";

struct SceneFileTest : ::testing::Test {
    core::World world;
    SceneFileTest() {
        // Types are registered before a test opens a scene, because the file names its components
        // by type, such as "ClipPlayer" or the fixture's own Receiver.
        registerTypes(world.types());
        audio::registerTypes(world.types());
        world.types().add<Receiver>();
        world.log().capture();
        // The mixer keeps events only after this call; without it playsOf("Growl") would be empty
        // even though the sound was started.
        world.service<audio::AudioMixer>().recordEvents();
    }
};

TEST_F(SceneFileTest, ComponentsAndAssetsComeAliveFromTheFile) {
    auto opened = scene::openSceneFromString(world, kScene, "Anim.scene.json");
    ASSERT_TRUE(opened) << opened.error();
    auto* zombie = world.find("Zombie");
    ASSERT_NE(zombie, nullptr);
    auto* player = zombie->getComponent<ClipPlayer>();
    auto* receiver = zombie->getComponent<Receiver>();
    ASSERT_TRUE(player && receiver);

    EXPECT_TRUE(player->isPlaying("Walk")) << "plays its default clip automatically";
    EXPECT_EQ(player->state("Walk").wrapMode(), WrapMode::Loop);
    // Eight frames carry Walk past its event at 0.5 s. The receiver notes the operation joined
    // with its argument, so "Mid" with arg 4 becomes "Mid4", and a single entry shows that it
    // fired once.
    world.run(8, kDt);
    EXPECT_EQ(receiver->calls, (std::vector<std::string>{"Mid4"}));

    player->play("Hit");
    // The layer is set after play() has started the clip, so the frames below run with Hit on
    // layer 1. Its curve falls from 1 at 0 s to 0 at 0.5 s, which makes 0.5 the value halfway
    // through.
    player->state("Hit").setLayer(1);
    world.run(4, kDt);
    EXPECT_FLOAT_EQ(receiver->intensity, 0.5f);

    const auto& mixer = world.service<audio::AudioMixer>();
    // No line of this test plays the source; the one recorded play comes from the scene coming
    // alive.
    ASSERT_EQ(mixer.playsOf("Growl").size(), 1u) << "playOnAwake";
    EXPECT_FLOAT_EQ(mixer.playsOf("Growl")[0].volume, 0.75f);

    auto* deer = world.find("Deer")->getComponent<Animator>();
    EXPECT_EQ(deer->currentState(), "idle");
    deer->setTrigger("Go");
    // One step is enough to arrive in "walk" because the transition has duration 0.
    world.step(kDt);
    EXPECT_EQ(deer->currentState(), "walk");
}

TEST_F(SceneFileTest, WrongValueTypesAreRejectedWithThePath) {
    // pathPart is a piece of the message that must lead the author of a scene to the mistake. In
    // the last case the asset exists but is of another kind, and "objects" stands before "assets"
    // in the text, so the kind is checked whichever section comes first.
    struct Case {
        const char* json;
        const char* pathPart;
    } cases[] = {
        {R"({"scene":"B","assets":{"clip:W":{"length":"long"}}})", "/assets/clip:W/length"},
        {R"({"scene":"B","assets":{"clip:W":{"events":[{"time":0,"operation":3}]}}})", "operation"},
        {R"({"scene":"B","objects":[{"name":"A","components":[{"type":"ClipPlayer","fields":{"clips":["audio:X"]}}]}],
            "assets":{"audio:X":{}}})",
         "is not a AnimationClip"},
    };
    for (const auto& c : cases) {
        auto r = scene::openSceneFromString(world, c.json, "Bad.scene.json");
        // Stops at the first text that is accepted, since the next line reads error(), which only
        // a failed result has.
        ASSERT_FALSE(r) << c.json;
        EXPECT_NE(r.error().find(c.pathPart), std::string::npos) << r.error();
    }
}

} // namespace
