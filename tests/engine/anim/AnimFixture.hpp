/*
 * Gives the animation tests a world they step by hand, holding one object whose recorder component
 * notes what clip events call on it. The fixture's constructor registers the types, starts log
 * capture, opens the scene and adds the object with its recorder. A test then builds clips in
 * code, adds a player or an animator and runs frames of a fixed length. Results come back in three
 * ways: event calls as strings in call order, curves as a changed float field, and warnings as
 * captured log text.
 */
#pragma once
// A world with one animated object, clips built in code, and a receiver of clip events.

#include "engine/anim/Animator.hpp"
#include "engine/anim/ClipPlayer.hpp"
#include "engine/anim/Register.hpp"
#include "engine/core/Reflection.hpp"
#include "engine/core/World.hpp"

#include <gtest/gtest.h>

namespace hm::anim::test {

// Records the operations clip events call on it; `intensity` is animated by curves.
class Receiver : public core::Behaviour {
    HM_COMPONENT(Receiver)
public:
    float intensity = 0.0f;
    std::vector<std::string> calls;
    bool attackInProgress = false;
    void begin() { calls.push_back("Begin"); }
    // The argument becomes part of the record, so a test can tell which event fired: 3 is stored
    // as "Mid3".
    void mid(int n) { calls.push_back("Mid" + std::to_string(n)); }
    void end() { calls.push_back("End"); }
    void setAttackStart() {
        attackInProgress = true;
        calls.push_back("SetAttackStart");
    }
    void setAttackEnd() {
        attackInProgress = false;
        calls.push_back("SetAttackEnd");
    }
};

// Clip events and curves find these members by the strings given here, so a changed name also has
// to change in the clips of the tests. The function is inline because this header is included by
// several test files.
inline const reflect::TypeInfo& Receiver::staticType() {
    static const auto info = reflect::TypeBuilder<Receiver>("Receiver")
                                 .field("intensity", &Receiver::intensity)
                                 .operation("Begin", &Receiver::begin)
                                 .operation("Mid", &Receiver::mid)
                                 .operation("End", &Receiver::end)
                                 .operation("SetAttackStart", &Receiver::setAttackStart)
                                 .operation("SetAttackEnd", &Receiver::setAttackEnd)
                                 .build();
    return info;
}

// Events are stored in the order given, without sorting, so a test can pass them out of time
// order.
inline std::shared_ptr<AnimationClip> makeClip(std::string name, float length, WrapMode mode = WrapMode::Once,
                                               std::vector<AnimationEvent> events = {}) {
    auto c = std::make_shared<AnimationClip>();
    c->name = std::move(name);
    c->length = length;
    c->wrapMode = mode;
    c->events = std::move(events);
    return c;
}

/// A plain state playing `clip`.
inline AnimatorState state(std::string name, std::shared_ptr<AnimationClip> clip, float speed = 1.0f) {
    AnimatorState s;
    s.name = std::move(name);
    s.clip = std::move(clip);
    s.speed = speed;
    return s;
}

// Frame time 1/16 s: exact in binary, so times and weights compare exactly.
constexpr float kDt = 0.0625f;

struct AnimWorld : ::testing::Test {
    core::World world;
    // These three pointers are borrowed: the world owns what they point to, so they must not
    // outlive it or be deleted here.
    core::Scene* scene = nullptr;
    core::SceneObject* obj = nullptr;
    Receiver* receiver = nullptr;

    AnimWorld() {
        registerTypes(world.types());
        world.types().add<Receiver>();
        // Capture starts before the scene opens, so warnings raised during the setup are kept too.
        world.log().capture();
        scene = &world.openScene(std::make_unique<core::Scene>("T"));
        obj = &scene->createObject("Zombie");
        receiver = &obj->addComponent<Receiver>();
    }

    // The clips and the flag are set after the component is already on the live object. With the
    // flag off by default, a test starts its clips itself.
    ClipPlayer& player(std::vector<std::shared_ptr<AnimationClip>> clips, bool playAutomatically = false) {
        auto& p = obj->addComponent<ClipPlayer>();
        p.clips = std::move(clips);
        p.playAutomatically = playAutomatically;
        return p;
    }

    // 16 frames make one second, so 4 frames are 0.25 s and 8 are 0.5 s.
    void frames(int n) { world.run(n, kDt); }

    // Looks for a part of the text in everything captured since the log was last cleared.
    bool logged(std::string_view part) {
        for (const auto& t : world.log().texts())
            if (t.find(part) != std::string::npos) return true;
        return false;
    }
};

} // namespace hm::anim::test
