// The shipped rig as content: its body is named after the hero model's skeleton, its animator
// plays the model's clip names, every clip event reaches an operation on the character, and a
// tour of everything it can do logs nothing wrong.

#include "engine/reflect/TypeInfo.hpp"
#include "tests/game/thirdperson/ThirdPersonFixture.hpp"

#include <set>

using namespace hm;
using namespace hm::test;

namespace {

// Gathers the clips of every layer, both a state's own and those of its motions; a clip used twice
// is listed twice. The pointers are borrowed from the controller's handles, so the list must not
// outlive it.
std::vector<const anim::AnimationClip*> clipsOf(const anim::AnimatorController& c) {
    std::vector<const anim::AnimationClip*> out;
    for (const auto& layer : c.layers)
        for (const auto& s : layer.states) {
            // A state may have no clip of its own, and callers dereference every entry, so an
            // empty one is left out.
            if (s.clip) out.push_back(s.clip.get());
            for (const auto& m : s.motions)
                out.push_back(m.clip.get());
        }
    return out;
}

TEST(ShippedRig, TheBodyCarriesTheHeroSkeletonsJointNames) {
    Yard yard;
    core::SceneObject* model = yard.hero().findChild("Model");
    ASSERT_NE(model, nullptr);
    std::set<std::string> names;
    // Only the presence of each joint is checked, so the model may hold further objects.
    model->forEachInTree([&](core::SceneObject& o) { names.insert(o.name()); });
    for (const char* joint :
         {"Root",       "Hips",       "upperBody", "Chest",      "Neck",       "Head",       "Shoulder_L",
          "UpperArm_L", "LowerArm_L", "Hand_L",    "Shoulder_R", "UpperArm_R", "LowerArm_R", "Hand_R",
          "Thigh_L",    "Shin_L",     "Foot_L",    "Thigh_R",    "Shin_R",     "Foot_R"})
        EXPECT_TRUE(names.count(joint)) << joint;
    // The model's right hand is on the character's right (+x).
    EXPECT_GT(yard.hero().findChild("Model/Hips/upperBody/Chest/Shoulder_R")->transform().position().x, 0.0f);
}

TEST(ShippedRig, TheAnimatorPlaysTheModelsClipsAndItsEventsReachTheCharacter) {
    Yard yard;
    const auto& controller = *yard.animator().controller;
    const std::set<std::string> artClips = {"Idle", "Walk",   "Run",     "Jump",
                                            "Fall", "Attack", "Ability", "Aim"};
    std::set<std::string> operations;
    // The names are pooled over all components on the character's own object: an event passes if
    // any of them offers the operation. Children are not searched, so an operation found only on a
    // child would fail.
    for (const auto& c : yard.hero().components())
        for (const auto& op : c->typeInfo().operations)
            operations.insert(op.name);
    for (const auto* clip : clipsOf(controller)) {
        // The check runs one way: a clip outside the list fails, while a listed name the
        // controller never plays goes unnoticed.
        EXPECT_TRUE(artClips.count(clip->stateName())) << clip->name;
        for (const auto& e : clip->events)
            EXPECT_TRUE(operations.count(e.operation)) << clip->name << " calls " << e.operation;
    }
    for (const char* state : {"Attack", "Ability"}) {
        const anim::AnimatorState* s = nullptr;
        for (const auto& st : controller.layers[0].states)
            if (st.name == state) s = &st;
        ASSERT_TRUE(s && s->clip) << state;
        EXPECT_EQ(s->clip->stateName(), state);
        // Movement waits for SetAttackEnd: the clip must say it before the state is left at its end.
        bool starts = false, ends = false;
        // The start event must sit exactly at 0 and the end event strictly before the clip's
        // length. In a 0.9 s clip an end at 0.85 s passes and one at 0.9 s does not.
        for (const auto& e : s->clip->events) {
            starts = starts || (e.operation == "SetAttackStart" && e.time == 0.0f);
            ends = ends || (e.operation == "SetAttackEnd" && e.time < s->clip->length);
        }
        EXPECT_TRUE(starts && ends) << state;
    }
    for (const char* p : {"Attack", "Ability", "InputX", "InputY", "IsInAir"})
        EXPECT_TRUE(yard.animator().hasParameter(p)) << p;
}

// One run goes through moving, jumping, both attacks and aiming, each left enough time to finish,
// and the log is read once at the end so that a complaint from any stage counts.
TEST(ShippedRig, ATourOfEverythingLogsNothingWrongAndPosesTheBody) {
    Yard yard;
    ASSERT_TRUE(yard.settle());
    auto& in = yard.input();
    auto* arm = yard.hero().findChild("Model/Hips/upperBody/Chest/Shoulder_R/UpperArm_R");
    ASSERT_NE(arm, nullptr);
    // A copy, taken before anything moves, because both later swings are measured against it.
    const glm::quat rest = arm->transform().localRotation;

    for (glm::vec2 stick :
         {glm::vec2(0, 1), glm::vec2(1, 0), glm::vec2(0, -1), glm::vec2(-1, 0), glm::vec2(0.5f, 0.5f)}) {
        in.setAxis("Horizontal", stick.x);
        in.setAxis("Vertical", stick.y);
        yard.step(frames(0.3));
    }
    in.setAxis("Horizontal", 0);
    in.setAxis("Vertical", 0);
    in.pressButton("Jump");
    yard.step();
    in.releaseButton("Jump");
    yard.step(frames(1.2));
    in.pressMouseButton(0);
    yard.step();
    in.releaseMouseButton(0);
    // That is 24 frames, so with the frame of the press the pose is read about 0.39 s into the
    // attack.
    yard.step(frames(0.38)); // the punch lands
    const float swing = glm::degrees(glm::angle(glm::inverse(rest) * arm->transform().localRotation));
    EXPECT_GT(swing, 45.0f) << "the right arm is out in the punch";
    // The attack has to be over before the next button, as a press during it would be dropped.
    yard.step(frames(1.0));
    in.pressMouseButton(1);
    yard.step();
    in.releaseMouseButton(1);
    // Longer than the 1.5 s ability clip, so the animator is back in its normal state before
    // aiming starts.
    yard.step(frames(1.8));
    in.pressKey("F");
    yard.step();
    in.releaseKey("F");
    // One unit is 2 degrees, so 32 frames turn the camera by 64 degrees while the character is
    // aiming and has to follow.
    in.setAxis("Mouse X", 1);
    yard.step(frames(0.5));
    EXPECT_EQ(yard.animator().currentState(), "Locomotion");
    EXPECT_LT(glm::degrees(glm::angle(glm::inverse(rest) * arm->transform().localRotation)), 10.0f)
        << "back near the rest pose after the attacks";
    const auto problems = yard.problems();
    EXPECT_TRUE(problems.empty()) << problems.front();
}

} // namespace
