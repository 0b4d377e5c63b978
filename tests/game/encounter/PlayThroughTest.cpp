// The scripted play-through of Level1: loaded with the scene module, driven by an input script
// through the Input service, stepped headless. The player wakes the first zombie, kills through
// the three waves, reloads, and the helicopter arrives at the end of wave 3. The same seed and
// script give the same log and the same sounds, frame for frame.

#include "engine/catalogue/Register.hpp"
#include "engine/input/InputScript.hpp"
#include "engine/kit/Register.hpp"
#include "engine/xr/Register.hpp"
#include "game/ads/RegisterGameAds.hpp"
#include "game/frontend/Register.hpp"
#include "tests/game/encounter/EncounterFixture.hpp"

#include <iostream>

using namespace hm;
using namespace hm::game::encounter;

namespace {

struct PlayResult {
    std::vector<std::string> log;
    std::vector<std::string> trace; // frame, source, clip of every sound
    int deaths = 0;
    int deathsInWave3 = 0;
    int reloads = 0;
    bool woke = false;
    bool helicopter = false;
    double helicopterAt = 0.0;
    int actionNum = 0;
    int shotsLeftAtEnd = 0;
};

PlayResult play(std::uint64_t seed) {
    PlayResult r;
    core::World world(core::World::Settings{seed, 0.02f});
    test::registerEncounterTypes(world);
    // What every level carries besides the encounter: the stage manager, the first-person rig,
    // the gaze pointer, the touch controls, the ads.
    xr::registerTypes(world.types());
    kit::registerTypes(world.types());
    catalogue::registerTypes(world.types());
    game::ads::registerTypes(world.types());
    game::frontend::registerTypes(world.types());
    world.log().capture();
    const std::string file = "scenes/Level1.scene.json";
    auto opened = scene::openSceneFromString(world, test::readSource(file), file, core::LoadMode::Additive,
                                             scene::prefabsInFolder(std::string(HM_SOURCE_DIR) + "/scenes"));
    EXPECT_TRUE(opened.ok()) << (opened.ok() ? "" : opened.error());
    if (!opened.ok()) return r;
    core::Scene& level = **opened;

    auto script = input::InputScript::parse(test::readSource("tests/game/encounter/Level1.play.txt"));
    EXPECT_TRUE(script.ok()) << (script.ok() ? "" : script.error());
    if (!script.ok()) return r;
    auto& in = world.service<input::Input>();
    // `look` sets the head pose; on the flat rig that is the mouse-look's yaw and pitch.
    in.onScriptVerb("look", [&world](const input::ScriptEvent& e) {
        core::SceneObject* cam = world.find("Main Camera");
        if (!cam || e.args.size() < 2) return;
        auto* look = cam->getComponent<CameraRotation>();
        look->pitch = std::stof(e.args[0]);
        look->yaw = std::stof(e.args[1]);
    });
    in.playScript(std::move(*script));

    auto* pc = level.findAny("Main Camera")->getComponent<PlayerControl>();
    auto* gun = level.findAny("Player")->getComponent<Shooting>();
    core::SceneObject* copter = level.findAny("Helicopter");
    world.service<audio::AudioMixer>().addOutput([&](const audio::AudioEvent& e) {
        if (e.kind != audio::AudioEventKind::Play && e.kind != audio::AudioEventKind::OneShot) return;
        r.trace.push_back(std::to_string(e.frame) + " " + e.source + " " + e.clip);
        if (e.clip == "ZombieDead") {
            ++r.deaths;
            if (pc->ActionNum == 3) ++r.deathsInWave3;
        }
        if (e.clip == "Reload") ++r.reloads;
        if (e.clip == "Sting") r.woke = true;
    });
    const float dt = 1.0f / 60.0f;
    for (int frame = 0; frame < 60 * 110 && !(r.helicopter && world.time().time > r.helicopterAt + 5.0);
         ++frame) {
        world.step(dt);
        if (!r.helicopter && copter->activeSelf()) {
            r.helicopter = true;
            r.helicopterAt = world.time().time;
        }
    }
    r.actionNum = pc->ActionNum;
    r.shotsLeftAtEnd = gun->BulletsCount + gun->capacity;
    r.log = world.log().texts();
    return r;
}

} // namespace

TEST(PlayThrough, Level1FromTheFirstZombieToTheHelicopter) {
    const PlayResult a = play(11);
    EXPECT_TRUE(a.woke) << "the first shot wakes the dormant zombie";
    EXPECT_GE(a.deaths, 1 + 1 + 6 + 1) << "first zombie, wave 1, wave 2's six and some of wave 3";
    EXPECT_GE(a.deathsInWave3, 1);
    EXPECT_EQ(a.actionNum, 3);
    EXPECT_GE(a.reloads, 1);
    EXPECT_TRUE(a.helicopter) << "called in at the end of wave 3";
    EXPECT_GT(a.shotsLeftAtEnd, 0);
    for (const auto& line : a.log)
        EXPECT_EQ(line.find("arning"), std::string::npos) << line;

    std::cout << "play-through: " << a.deaths << " deaths (" << a.deathsInWave3 << " in wave 3), "
              << a.reloads << " reloads, helicopter at " << a.helicopterAt << " s, " << a.trace.size()
              << " sounds\n";
    const PlayResult b = play(11);
    EXPECT_EQ(a.trace, b.trace) << "same seed, same sounds at the same frames";
    EXPECT_EQ(a.log, b.log);
    EXPECT_DOUBLE_EQ(a.helicopterAt, b.helicopterAt);
}
