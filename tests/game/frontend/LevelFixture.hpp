#pragma once
// A World with the engine modules a level uses and the front-end components, opening scenes
// from inline JSON, for the in-level tests (stage manager, first-person rig, touch controls). Frames and
// physics steps are both 1/64 s (exact in binary), so every frame takes exactly one physics step and "after N
// steps" lands on a known frame.

#include "engine/audio/AudioMixer.hpp"
#include "engine/audio/Register.hpp"
#include "engine/catalogue/Register.hpp"
#include "engine/core/World.hpp"
#include "engine/input/Input.hpp"
#include "engine/input/Register.hpp"
#include "engine/kit/Register.hpp"
#include "engine/physics/Register.hpp"
#include "engine/prefs/Prefs.hpp"
#include "engine/render/Register.hpp"
#include "engine/scene/SceneLoader.hpp"
#include "engine/ui/Register.hpp"
#include "engine/xr/Register.hpp"
#include "engine/xr/XrDevice.hpp"
#include "game/ads/RegisterGameAds.hpp"
#include "game/frontend/Register.hpp"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace hm::test::level {

inline constexpr float kDt = 1.0f / 64.0f;

/// Asks the mixer to keep its events for the test to read, on a mixer that keeps them only when
/// asked; one that always keeps them needs no asking.
template <class Mixer> void keepSounds(Mixer& mixer) {
    if constexpr (requires { mixer.recordEvents(); }) mixer.recordEvents();
}

struct LevelWorld {
    core::World world{core::World::Settings{7, kDt}};

    LevelWorld() {
        keepSounds(world.service<audio::AudioMixer>());
        auto& r = world.types();
        physics::registerTypes(r);
        audio::registerTypes(r);
        render::registerTypes(r);
        ui::registerTypes(r);
        input::registerTypes(r);
        kit::registerTypes(r);
        xr::registerTypes(r);
        catalogue::registerTypes(r);
        game::ads::registerTypes(r);
        game::frontend::registerTypes(r);
        world.log().capture();
    }

    /// Opens a scene; its prefabs come from the shipped scenes' folder.
    core::Scene* open(const std::string& json, const std::string& label = "test.scene.json") {
        auto scene =
            scene::openSceneFromString(world, json, label, core::LoadMode::Additive,
                                       scene::prefabsInFolder(std::string(HM_SOURCE_DIR) + "/scenes"));
        EXPECT_TRUE(scene.ok()) << (scene.ok() ? "" : scene.error());
        return scene.ok() ? *scene : nullptr;
    }
    /// An object of the open scenes by name, active or not.
    core::SceneObject& obj(std::string_view name) const {
        core::SceneObject* found = nullptr;
        for (core::Scene* s : world.openScenes())
            if (!found) found = s->findAny(name);
        EXPECT_NE(found, nullptr) << name;
        return *found;
    }
    template <class T> T& comp(std::string_view name) const {
        T* c = obj(name).getComponent<T>();
        EXPECT_NE(c, nullptr) << name;
        return *c;
    }
    void step(int frames = 1) { world.run(frames, kDt); }

    prefs::Prefs& prefs() { return world.service<prefs::Prefs>(); }
    input::Input& input() { return world.service<input::Input>(); }
    xr::XrDevice& xr() { return world.service<xr::XrDevice>(); }
    audio::AudioMixer& mixer() { return world.service<audio::AudioMixer>(); }
    /// Names of the clips played (plays and one-shots) so far, in order.
    std::vector<std::string> clipsPlayed() const {
        std::vector<std::string> out;
        for (const auto& e : world.findService<audio::AudioMixer>()->events())
            if (e.kind == audio::AudioEventKind::Play || e.kind == audio::AudioEventKind::OneShot)
                out.push_back(e.clip);
        return out;
    }
};

} // namespace hm::test::level
