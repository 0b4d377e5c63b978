// Animator blend trees (1D and 2D weights, motions in step, their events) and the pose an
// animator writes: curves blended by weight, Transform axes, rest values, layers.

#include "engine/core/Transform.hpp"
#include "engine/scene/SceneLoader.hpp"
#include "tests/engine/anim/AnimFixture.hpp"

#include <map>

using namespace hm;
using namespace hm::anim;
using namespace hm::anim::test;

namespace {

using P = AnimatorParameterType;

// The position is the motion's place among the blend parameters. The trees with one axis use x
// alone and leave y at 0, whatever the parameter is called.
AnimatorMotion motion(std::shared_ptr<AnimationClip> clip, glm::vec2 at) {
    return {std::move(clip), at};
}

// The weight of every clip playing, by clip name.
std::map<std::string, float> weights(const Animator& a) {
    // Weights are added up because the same clip may be listed more than once, for example by both
    // states of a fade.
    std::map<std::string, float> out;
    for (const auto& c : a.playingClips())
        out[c.clip->name] += c.weight;
    return out;
}

struct BlendTreeTest : AnimWorld {
    Animator* animator = nullptr;
    std::shared_ptr<AnimatorController> controller = std::make_shared<AnimatorController>();

    // One layer holding `tree` (and a plain "Still" state to fade to).
    void use(AnimatorState tree) {
        controller->parameters = {{"InputX", P::Float, 0}, {"InputY", P::Float, 0}, {"Combo", P::Int, 0}};
        AnimatorLayer layer;
        // The layer names no default state, so the tree is entered because it is listed first.
        // Each call adds an Animator to the object, so a test calls this once.
        layer.states = {std::move(tree), state("Still", nullptr)};
        controller->layers = {layer};
        animator = &obj->addComponent<Animator>();
        animator->controller = controller;
    }
    // The motions sit at 0, 0.5 and 1 along InputY. Both events lie halfway through their clips,
    // 0.5 s of 1 s and 0.25 s of 0.5 s, and their arguments 1 and 2 tell Walk's from Run's.
    AnimatorState tree1D() {
        AnimatorState s;
        s.name = "Locomotion";
        s.blendParameter = "InputY";
        s.motions = {motion(makeClip("Idle", 2, WrapMode::Loop), {0, 0}),
                     motion(makeClip("Walk", 1, WrapMode::Loop, {{0.5f, "Mid", 1}}), {0.5f, 0}),
                     motion(makeClip("Run", 0.5f, WrapMode::Loop, {{0.25f, "Mid", 2}}), {1, 0})};
        return s;
    }
    // Idle sits at the centre with one motion a unit away in each of the four directions.
    AnimatorState tree2D() {
        AnimatorState s;
        s.name = "Locomotion";
        s.blendParameter = "InputX";
        s.blendParameterY = "InputY";
        s.motions = {motion(makeClip("Idle", 2, WrapMode::Loop), {0, 0}),
                     motion(makeClip("Forward", 1, WrapMode::Loop), {0, 1}),
                     motion(makeClip("Back", 1, WrapMode::Loop), {0, -1}),
                     motion(makeClip("Right", 1, WrapMode::Loop), {1, 0}),
                     motion(makeClip("Left", 1, WrapMode::Loop), {-1, 0})};
        return s;
    }
};

TEST_F(BlendTreeTest, OneAxisSharesBetweenTheNeighboursAndClampsAtTheEnds) {
    use(tree1D());
    struct Case {
        float y;
        std::map<std::string, float> expect;
    } cases[] = {
        {-1.0f, {{"Idle", 1}}},
        {0.0f, {{"Idle", 1}}},
        {0.25f, {{"Idle", 0.5f}, {"Walk", 0.5f}}},
        {0.5f, {{"Walk", 1}}},
        {0.875f, {{"Walk", 0.25f}, {"Run", 0.75f}}},
        {3.0f, {{"Run", 1}}},
    };
    for (const auto& c : cases) {
        animator->setFloat("InputY", c.y);
        // The weights follow the parameter when the animator updates, so a frame has to run before
        // they are read.
        frames(1);
        const auto got = weights(*animator);
        // Comparing the count as well means a motion without weight must be left out of the
        // playing clips, not listed with 0.
        ASSERT_EQ(got.size(), c.expect.size()) << "y = " << c.y;
        for (const auto& [clip, w] : c.expect) {
            ASSERT_TRUE(got.count(clip)) << clip << " at y = " << c.y;
            EXPECT_NEAR(got.at(clip), w, 1e-5f) << clip << " at y = " << c.y;
        }
    }
}

// The weights depend on where the point lies between the motions. At (1, 1) Forward and Right are
// equally near and take half each, while Idle gets nothing, as the point is a full step away from
// it along both axes. At (0, -3) the point is past Back, which then takes everything.
TEST_F(BlendTreeTest, TwoAxesBlendByGradientBands) {
    use(tree2D());
    struct Case {
        glm::vec2 p;
        std::map<std::string, float> expect;
    } cases[] = {
        {{0, 0}, {{"Idle", 1}}},
        {{0, 1}, {{"Forward", 1}}},
        {{-1, 0}, {{"Left", 1}}},
        {{0, 0.5f}, {{"Idle", 0.5f}, {"Forward", 0.5f}}},
        {{0.5f, 0}, {{"Idle", 0.5f}, {"Right", 0.5f}}},
        {{1, 1}, {{"Forward", 0.5f}, {"Right", 0.5f}}}, // a diagonal key: between the two sides
        {{0, -3}, {{"Back", 1}}},                       // beyond the last motion
    };
    for (const auto& c : cases) {
        animator->setFloat("InputX", c.p.x);
        animator->setFloat("InputY", c.p.y);
        frames(1);
        const auto got = weights(*animator);
        // The weights have to add up to 1 wherever the point lies. A smaller sum would let the
        // rest pose show through, a larger one would overshoot the curves.
        float total = 0.0f;
        for (const auto& [clip, w] : got)
            total += w;
        EXPECT_NEAR(total, 1.0f, 1e-5f);
        for (const auto& [clip, w] : c.expect) {
            ASSERT_TRUE(got.count(clip)) << clip << " at " << c.p.x << "," << c.p.y;
            EXPECT_NEAR(got.at(clip), w, 1e-5f) << clip << " at " << c.p.x << "," << c.p.y;
        }
        EXPECT_EQ(got.size(), c.expect.size()) << c.p.x << "," << c.p.y;
    }
}

// One normalised playhead serves the whole tree, and a pass lasts the weighted mean of the clip
// lengths: 0.5 * 1 + 0.5 * 0.5 = 0.75 s. Clips of different lengths therefore reach their halfway
// points together.
TEST_F(BlendTreeTest, MotionsKeepInStepAndOnlyWeightedOnesFireEvents) {
    use(tree1D());
    // Walk (1 s) and Run (0.5 s) at half each: one pass takes 0.75 s.
    animator->setFloat("InputY", 0.75f);
    frames(6); // 0.375 s: half a pass
    EXPECT_NEAR(animator->normalizedTime(), 0.5f, 1e-5f);
    // The time of a clip is the shared position times its own length, so at 0.5 Walk stands at 0.5
    // s and Run at 0.25 s.
    for (const auto& c : animator->playingClips())
        EXPECT_NEAR(c.time, 0.5f * c.clip->length, 1e-5f) << c.clip->name;
    EXPECT_EQ(receiver->calls, (std::vector<std::string>{"Mid1", "Mid2"}))
        << "Walk's at 0.5 s and Run's at 0.25 s: both half a pass in, in the order of the motions";

    receiver->calls.clear();
    animator->play("Locomotion", 0, 0.0f);
    animator->setFloat("InputY", 0.0f); // Idle alone: Walk's and Run's events stay quiet
    // 40 frames are 2.5 s, more than one full 2 s pass of Idle, so the halfway point where the
    // silent events sit is certainly crossed.
    frames(40);
    EXPECT_TRUE(receiver->calls.empty());
}

// After 0.125 s of a 0.25 s fade the tree keeps half of its weight. The other half belongs to a
// state without a clip and so appears nowhere in the list.
TEST_F(BlendTreeTest, ATransitionWeighsBothStates) {
    use(tree1D());
    animator->setFloat("InputY", 0.5f);
    frames(1);
    ASSERT_TRUE(animator->crossFade("Still", 0.25f));
    frames(2); // half of the fade
    const auto got = weights(*animator);
    ASSERT_EQ(got.size(), 1u) << "Still has no clip";
    EXPECT_NEAR(got.at("Walk"), 0.5f, 1e-5f);
}

// ---- the pose ---------------------------------------------------------------------------------

std::shared_ptr<AnimationClip> posed(std::string name, float intensity, float armPitch) {
    // Both keys of a curve hold the same value, so the result does not depend on the playhead and
    // the tests see the effect of the weights alone. An empty path means the animator's own
    // object; "Arm" is its child.
    auto c = makeClip(std::move(name), 1, WrapMode::Loop);
    c->curves = {{"", "Receiver", "intensity", {{0, intensity}, {1, intensity}}},
                 {"Arm", "Transform", "localEulerAngles.x", {{0, armPitch}, {1, armPitch}}}};
    return c;
}

struct PoseTest : AnimWorld {
    Animator* animator = nullptr;
    core::SceneObject* arm = nullptr;

    // The arm's pitch of 10 and the intensity of 0.2 are set before the animator is added. They
    // are the rest values that the pose goes back to when no clip drives them.
    PoseTest() {
        arm = &scene->createObject("Arm", obj);
        arm->transform().setLocalEulerAngles({10, 0, 0}); // the rest pose
        receiver->intensity = 0.2f;
        auto c = std::make_shared<AnimatorController>();
        AnimatorLayer base;
        // Punch is first and so becomes the default. Rest has to stay at index 1, because later
        // tests reach it by that index to give it a clip.
        base.states = {state("Punch", posed("Punch", 1.0f, -80.0f)), state("Rest", nullptr),
                       state("Guard", posed("Guard", 0.6f, 50.0f))};
        AnimatorLayer upper;
        auto high = makeClip("High", 1, WrapMode::Loop);
        high->curves = {{"Arm", "Transform", "localPosition.y", {{0, 0.5f}, {1, 0.5f}}}};
        // The upper layer starts in a state without a clip, so until High is played the base layer
        // alone shapes the pose.
        upper.states = {state("Off", nullptr), state("High", high)};
        c->layers = {base, upper};
        animator = &obj->addComponent<Animator>();
        animator->controller = c;
    }
    // Turns angles above 180 into negative ones, so that a pitch read back as 280 compares as -80.
    float pitch() const {
        return arm->transform().localEulerAngles().x > 180.0f ? arm->transform().localEulerAngles().x - 360.0f
                                                              : arm->transform().localEulerAngles().x;
    }
};

// A fade to a state without clips blends towards the rest values. Halfway, intensity is 0.5 * 1 +
// 0.5 * 0.2 = 0.6 and pitch is 0.5 * -80 + 0.5 * 10 = -35.
TEST_F(PoseTest, CurvesDriveFieldsAndTransformAxesBlendedByWeightAndGoBackToRest) {
    frames(1);
    EXPECT_FLOAT_EQ(receiver->intensity, 1.0f);
    EXPECT_NEAR(pitch(), -80.0f, 1e-3f);

    animator->crossFade("Rest", 0.25f);
    frames(2); // halfway: half the punch, half the rest pose
    EXPECT_NEAR(receiver->intensity, 0.6f, 1e-5f);
    EXPECT_NEAR(pitch(), -35.0f, 1e-3f);
    frames(2);
    EXPECT_EQ(animator->currentState(), "Rest");
    EXPECT_NEAR(receiver->intensity, 0.2f, 1e-5f) << "no clip drives it: back at rest";
    EXPECT_NEAR(pitch(), 10.0f, 1e-3f);

    // A field that no clip drives must not be written at all. Writing the rest value again each
    // frame would put this back to 0.2.
    receiver->intensity = 0.9f; // game code owns an undriven field
    frames(3);
    EXPECT_FLOAT_EQ(receiver->intensity, 0.9f);

    animator->crossFade("Guard", 0.25f);
    frames(2);
    EXPECT_NEAR(pitch(), 30.0f, 1e-3f) << "between the rest pose (10) and Guard (50)";
}

// High drives only the arm's height, so the pitch still comes from Punch below it. When the upper
// layer goes back to Off, nothing drives the height and it returns to its rest value of 0.
TEST_F(PoseTest, AHigherLayerAddsItsChannelsAndTheBaseKeepsTheRest) {
    animator->play("High", 1);
    frames(1);
    EXPECT_FLOAT_EQ(arm->transform().localPosition.y, 0.5f);
    EXPECT_NEAR(pitch(), -80.0f, 1e-3f) << "the base layer's channel";
    animator->play("Off", 1);
    frames(1);
    EXPECT_FLOAT_EQ(arm->transform().localPosition.y, 0.0f);
}

TEST_F(PoseTest, RotationsBeyondARightAngleKeepTheirOtherAxes) {
    // Read back as Euler angles, 115 degrees of pitch comes out as 65 with yaw and roll at 180:
    // axes written one by one from such a read would turn the limb somewhere else.
    auto kneel = makeClip("Kneel", 1, WrapMode::Loop);
    kneel->curves = {{"Arm", "Transform", "localEulerAngles.x", {{0, 115}, {1, 115}}},
                     {"Arm", "Transform", "localEulerAngles.z", {{0, 5}, {1, 5}}}};
    // Gives the clip to the Rest state through the shared controller, before that state is
    // entered.
    animator->controller->layers[0].states[1].clip = kneel;
    animator->play("Rest");
    frames(3);
    // Yaw has no curve and comes from the rest pose, where it is 0.
    const glm::quat want = core::Transform::fromEuler({115, 0, 5});
    // A quaternion and its negative are the same rotation, so the sign of the dot product is
    // dropped; 1 means the rotations are equal.
    EXPECT_NEAR(std::abs(glm::dot(arm->transform().localRotation, want)), 1.0f, 1e-5f);
}

// The first curve names an object that does not exist, the second a property that Transform does
// not offer. The clip plays on regardless, and three frames must not repeat the two warnings.
TEST_F(PoseTest, ACurveNamingNothingWarnsOnce) {
    auto c = makeClip("Bad", 1, WrapMode::Loop);
    c->curves = {{"Leg", "Transform", "localEulerAngles.x", {{0, 1}}},
                 {"Arm", "Transform", "rotation", {{0, 1}}}};
    animator->controller->layers[0].states[1].clip = c;
    animator->play("Rest");
    // Cleared after the state is entered, so the count covers just the three frames that follow.
    world.log().clearCaptured();
    frames(3);
    int warnings = 0;
    for (const auto& t : world.log().texts())
        warnings += t.find("Clip 'Bad' animates") != std::string::npos;
    EXPECT_EQ(warnings, 2) << "one for each curve, once";
}

// ---- from a scene file ------------------------------------------------------------------------

TEST(BlendTreeFile, LoadsAndRefusesTreesWithoutTheirParameterOrClips) {
    core::World world;
    registerTypes(world.types());
    world.log().capture();
    // The one parameter is declared by name alone and still accepts setFloat below, so float is
    // the default type. The state is entered as the first of its layer.
    const std::string good = R"({"scene": "B", "assets": {
        "clip:Idle": {"length": 1, "wrapMode": 1}, "clip:Run": {"length": 0.5, "wrapMode": 1},
        "controller:C": {"parameters": [{"name": "InputY"}],
          "layers": [{"states": [{"name": "Locomotion", "blendParameter": "InputY",
                                  "motions": [{"clip": "clip:Idle", "position": [0, 0]},
                                              {"clip": "clip:Run", "position": [1, 0]}]}]}]}},
      "objects": [{"name": "A", "components": [{"type": "Animator", "fields": {"controller": "controller:C"}}]}]})";
    auto opened = scene::openSceneFromString(world, good, "B.scene.json");
    ASSERT_TRUE(opened) << opened.error();
    auto* a = world.find("A")->getComponent<Animator>();
    a->setFloat("InputY", 0.5f);
    world.step(kDt);
    // Halfway between positions 0 and 1 the two clips share evenly. 0.5 is exact in binary, so the
    // maps can be compared without a tolerance.
    EXPECT_EQ(weights(*a), (std::map<std::string, float>{{"Idle", 0.5f}, {"Run", 0.5f}}));

    struct Case {
        const char* change;
        const char* replacement;
        const char* reason;
    } cases[] = {
        {R"("blendParameter": "InputY",)", "", "needs the float parameter it blends by"},
        {R"({"clip": "clip:Run", "position": [1, 0]})", R"({"position": [1, 0]})", "motion 1 has no clip"},
    };
    for (const auto& c : cases) {
        // Each bad scene is the good one with a single piece changed, so the refusal can come from
        // that piece alone. The piece must match the text exactly: if it is not found, replace
        // throws.
        std::string bad = good;
        bad.replace(bad.find(c.change), std::string(c.change).size(), c.replacement);
        auto r = scene::openSceneFromString(world, bad, "Bad.scene.json");
        ASSERT_FALSE(r) << c.reason;
        EXPECT_NE(r.error().find(c.reason), std::string::npos) << r.error();
        // Besides the reason, the error must give the file name and the path down to the faulty
        // state, so an author can find it in a large scene.
        EXPECT_NE(r.error().find("Bad.scene.json: /assets/controller:C/layers/0/states/0"), std::string::npos)
            << r.error();
    }
}

} // namespace
