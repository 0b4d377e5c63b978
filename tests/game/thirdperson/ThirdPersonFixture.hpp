#pragma once
// A World holding the shipped third-person rig (scenes/prefabs/ThirdPersonRig.prefab.json) in a
// yard: flat ground, a wall 6 m behind the start, a 2 m high ledge at x 15..25 and a trigger
// volume at x -23..-17 behind the start. Frames and physics steps of 1/64 s (exact in binary).
// Tests set fields and poses before the first step: starts run in the first frame.

#include "engine/anim/Animator.hpp"
#include "engine/anim/Register.hpp"
#include "engine/app/Register.hpp"
#include "engine/core/World.hpp"
#include "engine/input/Input.hpp"
#include "engine/input/Register.hpp"
#include "engine/kit/Register.hpp"
#include "engine/kit/SpringArm.hpp"
#include "engine/physics/CharacterController.hpp"
#include "engine/physics/Register.hpp"
#include "engine/render/Register.hpp"
#include "engine/scene/SceneLoader.hpp"
#include "engine/ui/Register.hpp"
#include "game/thirdperson/Aiming.hpp"
#include "game/thirdperson/AimingController.hpp"
#include "game/thirdperson/Combat.hpp"
#include "game/thirdperson/Movement.hpp"
#include "game/thirdperson/Orbit.hpp"
#include "game/thirdperson/PlayerInput.hpp"
#include "game/thirdperson/Register.hpp"

#include <cmath>
#include <gtest/gtest.h>
#include <string>

namespace hm::test {

inline void registerThirdPersonTypes(core::World& w) {
    physics::registerTypes(w.types());
    anim::registerTypes(w.types());
    input::registerTypes(w.types());
    render::registerTypes(w.types());
    ui::registerTypes(w.types());
    app::registerTypes(w.types());
    kit::registerTypes(w.types());
    game::thirdperson::registerTypes(w.types());
}

inline constexpr float kDt = 1.0f / 64.0f;

/// Frames of 1/64 s in `seconds`.
inline int frames(double seconds) {
    return static_cast<int>(std::lround(seconds * 64.0));
}

/// Yaw of a rotation, degrees in (-180, 180].
inline float yawOf(const core::Transform& t) {
    const glm::vec3 f = t.forward();
    return glm::degrees(std::atan2(f.x, f.z));
}

/// The smallest difference between two headings, degrees.
inline float headingGap(float a, float b) {
    float d = std::fmod(a - b, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    if (d < -180.0f) d += 360.0f;
    return std::abs(d);
}

struct Yard {
    explicit Yard(const std::string& file = "tests/game/thirdperson/Yard.scene.json")
        : world(core::World::Settings{3, kDt}) {
        registerThirdPersonTypes(world);
        world.log().capture();
        const std::string path = std::string(HM_SOURCE_DIR) + "/" + file;
        auto text = scene::readTextFile(path);
        EXPECT_TRUE(text.ok()) << text.error();
        if (!text.ok()) return;
        auto opened =
            scene::openSceneFromString(world, *text, file, core::LoadMode::Additive,
                                       scene::prefabsInFolder(std::string(HM_SOURCE_DIR) + "/scenes"));
        EXPECT_TRUE(opened.ok()) << (opened.ok() ? "" : opened.error());
        if (opened.ok()) scene = *opened;
    }

    core::SceneObject& obj(const char* name) const {
        core::SceneObject* o = scene ? scene->findAny(name) : nullptr;
        EXPECT_NE(o, nullptr) << name;
        return *o;
    }
    template <class T> T& on(const char* name) const {
        T* c = obj(name).getComponent<T>();
        EXPECT_NE(c, nullptr) << name;
        return *c;
    }
    core::SceneObject& hero() const { return obj("Hero"); }
    core::Transform& heroT() const { return hero().transform(); }
    anim::Animator& animator() const { return on<anim::Animator>("Hero"); }
    physics::CharacterController& mover() const { return on<physics::CharacterController>("Hero"); }
    game::thirdperson::Movement& movement() const { return on<game::thirdperson::Movement>("Hero"); }
    game::thirdperson::Combat& combat() const { return on<game::thirdperson::Combat>("Hero"); }
    game::thirdperson::AimingController& aimingController() const {
        return on<game::thirdperson::AimingController>("Hero");
    }
    game::thirdperson::Aiming& aiming() const { return on<game::thirdperson::Aiming>("Hero"); }
    game::thirdperson::Orbit& orbit() const { return on<game::thirdperson::Orbit>("CameraRig"); }
    kit::SpringArm& arm() const { return on<kit::SpringArm>("CameraRig"); }
    core::Transform& rigT() const { return obj("CameraRig").transform(); }
    core::Transform& cameraT() const { return obj("Main Camera").transform(); }
    input::Input& input() { return world.service<input::Input>(); }

    void step(int n = 1) {
        for (int i = 0; i < n; ++i)
            world.step(kDt);
    }
    /// Steps until the hero stands on the ground (at most `limit` frames); false if it never does.
    bool settle(int limit = 64) {
        for (int i = 0; i < limit; ++i) {
            step();
            if (mover().isGrounded()) return true;
        }
        return false;
    }
    /// Warnings and errors logged so far.
    std::vector<std::string> problems() {
        std::vector<std::string> out;
        for (const auto& line : world.log().lines())
            if (line.level != core::LogLevel::Info) out.push_back(line.text);
        return out;
    }

    core::World world;
    core::Scene* scene = nullptr;
};

} // namespace hm::test
