#pragma once
// A World with every type the encounter needs, loading scenes through the scene module. The
// arena fixture holds one player rig, one zombie and the objects the encounter looks up by name;
// tests adjust fields before the first step (starts run in the first frame, so that is the same
// as a scene-set value).

#include "engine/anim/Register.hpp"
#include "engine/audio/AudioMixer.hpp"
#include "engine/audio/Register.hpp"
#include "engine/core/World.hpp"
#include "engine/input/Input.hpp"
#include "engine/input/Register.hpp"
#include "engine/nav/Register.hpp"
#include "engine/physics/Register.hpp"
#include "engine/render/Register.hpp"
#include "engine/scene/SceneLoader.hpp"
#include "engine/ui/Register.hpp"
#include "game/encounter/CameraRotation.hpp"
#include "game/encounter/CameraShake.hpp"
#include "game/encounter/PlayerControl.hpp"
#include "game/encounter/Register.hpp"
#include "game/encounter/Shooting.hpp"
#include "game/encounter/ZombieLife.hpp"
#include "game/encounter/ZombieLogic.hpp"
#include "game/setpieces/Register.hpp"

#include <cmath>
#include <gtest/gtest.h>
#include <string>

namespace hm::test {

inline void registerEncounterTypes(core::World& w) {
    physics::registerTypes(w.types());
    nav::registerTypes(w.types());
    anim::registerTypes(w.types());
    audio::registerTypes(w.types());
    render::registerTypes(w.types());
    ui::registerTypes(w.types());
    input::registerTypes(w.types());
    game::encounter::registerTypes(w.types());
    // Shipped zombies and Level1 carry set pieces (the big zombie's look-at pivots, the helicopter).
    game::setpieces::registerTypes(w.types());
}

inline std::string readSource(const std::string& relative) {
    auto text = scene::readTextFile(std::string(HM_SOURCE_DIR) + "/" + relative);
    EXPECT_TRUE(text.ok()) << text.error();
    return text.ok() ? *text : std::string();
}

/// Frames of 1/64 s and physics steps of 1/64 s: both exact in binary, so "after N seconds"
/// lands on a known frame.
inline constexpr float kDt = 1.0f / 64.0f;

struct Arena {
    explicit Arena(float fixedDt = kDt, std::uint64_t seed = 7,
                   const std::string& file = "tests/game/encounter/Arena.scene.json")
        : world(core::World::Settings{seed, fixedDt}) {
        registerEncounterTypes(world);
        world.log().capture();
        world.service<audio::AudioMixer>().recordEvents();
        auto opened = scene::openSceneFromString(world, readSource(file), file);
        EXPECT_TRUE(opened.ok()) << (opened.ok() ? "" : opened.error());
        if (opened.ok()) scene = *opened;
    }

    core::SceneObject& obj(const char* name) const {
        core::SceneObject* o = scene ? scene->findAny(name) : nullptr;
        EXPECT_NE(o, nullptr) << name;
        return *o;
    }
    template <class T> T& comp(const char* name) const {
        T* c = obj(name).getComponent<T>();
        EXPECT_NE(c, nullptr) << name;
        return *c;
    }
    game::encounter::ZombieLogic& logic() const { return comp<game::encounter::ZombieLogic>("Zombie"); }
    game::encounter::ZombieLife& life() const { return comp<game::encounter::ZombieLife>("Zombie"); }
    game::encounter::PlayerControl& pc() const { return comp<game::encounter::PlayerControl>("Main Camera"); }
    game::encounter::Shooting& gun() const { return comp<game::encounter::Shooting>("Player"); }
    input::Input& input() { return world.service<input::Input>(); }
    audio::AudioMixer& mixer() { return world.service<audio::AudioMixer>(); }

    void step(int frames = 1, float dt = kDt) {
        for (int i = 0; i < frames; ++i)
            world.step(dt);
    }
    /// Frames needed for `seconds` of 1/64 s frames.
    static int frames(double seconds) { return static_cast<int>(std::lround(seconds * 64.0)); }
    /// Number of plays and one-shots of `clip` recorded so far.
    std::size_t plays(const char* clip) { return mixer().playsOf(clip).size(); }
    /// Points the camera (and the muzzle under it) at Euler degrees.
    void look(float pitch, float yaw) {
        auto& rot = comp<game::encounter::CameraRotation>("Main Camera");
        rot.pitch = pitch;
        rot.yaw = yaw;
        obj("Main Camera").transform().setEulerAngles({pitch, yaw, 0.0f});
    }

    core::World world;
    core::Scene* scene = nullptr;
};

} // namespace hm::test
