// Animators: parameters, transitions on conditions and exit times, play by name, clip events.

#include "tests/engine/anim/AnimFixture.hpp"

using namespace hm;
using namespace hm::anim;
using namespace hm::anim::test;

namespace {

using P = AnimatorParameterType;
using M = AnimatorConditionMode;

// A third-person style controller: Idle ⇄ Walk on InputY, any state → Attack on the trigger,
// Attack back to Idle at its end; a second layer for the upper body.
std::shared_ptr<AnimatorController> character() {
    auto c = std::make_shared<AnimatorController>();
    c->parameters = {
        {"Attack", P::Trigger, 0}, {"InputY", P::Float, 0}, {"IsInAir", P::Bool, 0}, {"Combo", P::Int, 2}};
    // Walk is listed before Idle while Idle is the named default, so entering Idle shows that the
    // name wins over the order.
    AnimatorLayer base;
    base.name = "Base";
    base.defaultState = "Idle";
    base.states = {state("Walk", makeClip("Walk", 1, WrapMode::Loop)),
                   state("Idle", makeClip("Idle", 2, WrapMode::Loop)),
                   state("Attack",
                         makeClip("Attack", 1, WrapMode::Once,
                                  {{0.25f, "SetAttackStart", {}}, {0.75f, "SetAttackEnd", {}}}),
                         2),
                   state("Jump", nullptr)};
    // After the conditions, the flag says whether the exit time counts, the next number is that
    // exit time in normalised time, and the one after it is the fade in seconds. Walk to Idle
    // fades over 0.25 s; the others switch at once.
    base.transitions = {
        {"Any", "Attack", {{"Attack", M::If, 0}}, false, 1, 0, 0},
        {"Idle", "Walk", {{"InputY", M::Greater, 0.1f}}, false, 1, 0, 0},
        {"Walk", "Idle", {{"InputY", M::Less, 0.1f}}, false, 1, 0.25f, 0},
        {"Attack", "Idle", {}, true, 1.0f, 0, 0},
        {"Idle", "Jump", {{"IsInAir", M::If, 0}, {"Combo", M::Equals, 3}}, false, 1, 0, 0},
        {"Idle", "Nowhere", {}, false, 1, 0, 0}, // neither conditions nor exit time: never fires
    };
    AnimatorLayer upper;
    upper.name = "Upper";
    // This layer names no default state. Its Idle shares a name with one in the base layer, which
    // the lookup by name across layers relies on.
    upper.states = {state("Aim", makeClip("Aim", 1, WrapMode::Loop)), state("Idle", nullptr)};
    c->layers = {base, upper};
    return c;
}

// The base fixture is constructed first, so the object already exists when the animator is added
// to it.
struct AnimatorTest : AnimWorld {
    Animator* animator = nullptr;
    AnimatorTest() {
        animator = &obj->addComponent<Animator>();
        // Assigned after the animator became active: parameters and states follow the controller.
        animator->controller = character();
    }
};

// A setter given an unknown name or the wrong type logs a warning and changes nothing. Parameters
// start from the defaults in the controller, which is why Combo reads 2 before anything is set.
TEST_F(AnimatorTest, ParametersStartAtDefaultsAndWarnOnMisuse) {
    EXPECT_EQ(animator->getInteger("Combo"), 2);
    EXPECT_FALSE(animator->getBool("IsInAir"));
    animator->setFloat("InputY", 0.5f);
    animator->setBool("IsInAir", true);
    animator->setInteger("Combo", 3);
    EXPECT_FLOAT_EQ(animator->getFloat("InputY"), 0.5f);
    EXPECT_TRUE(animator->getBool("IsInAir"));
    EXPECT_EQ(animator->getInteger("Combo"), 3);

    // Clearing first means that only the two bad calls below can produce the warnings looked for.
    world.log().clearCaptured();
    animator->setFloat("Nope", 1);
    animator->setBool("InputY", true); // wrong type
    EXPECT_FLOAT_EQ(animator->getFloat("InputY"), 0.5f);
    EXPECT_TRUE(logged("no parameter 'Nope'"));
    EXPECT_TRUE(logged("'InputY'"));
    EXPECT_FALSE(animator->hasParameter("Nope"));
    EXPECT_TRUE(animator->hasParameter("Attack"));
}

// No frame has run yet, so the states must already be entered when they are first asked for.
TEST_F(AnimatorTest, EntersDefaultStatesPerLayer) {
    EXPECT_EQ(animator->layerCount(), 2);
    EXPECT_EQ(animator->currentState(0), "Idle");
    EXPECT_EQ(animator->currentState(1), "Aim") << "no default named: the first state";
    // An index past the last layer gives an empty name instead of failing.
    EXPECT_EQ(animator->currentState(7), "");
}

// Idle to Walk has no fade, so one frame completes it. Walk to Idle fades over 0.25 s, which is 4
// frames, and during that time both the current and the next state are reported.
TEST_F(AnimatorTest, FloatConditionsMoveBetweenStatesWithCrossFade) {
    animator->setFloat("InputY", 1);
    frames(1);
    EXPECT_EQ(animator->currentState(), "Walk");
    frames(3);
    animator->setFloat("InputY", 0);
    frames(1);
    EXPECT_TRUE(animator->isInTransition());
    EXPECT_EQ(animator->nextState(), "Idle");
    EXPECT_EQ(animator->currentState(), "Walk") << "current until the 0.25 s fade is over";
    frames(4);
    EXPECT_FALSE(animator->isInTransition());
    EXPECT_EQ(animator->currentState(), "Idle");
}

// At speed 2 a frame moves the playhead by 0.125 of the clip. Two frames cover 0.25, where the
// first event sits, four more reach 0.75 for the second, and another two reach 1, the exit time.
TEST_F(AnimatorTest, TriggerFiresOnceAndIsConsumed) {
    animator->setTrigger("Attack");
    EXPECT_TRUE(animator->getBool("Attack"));
    frames(1);
    EXPECT_EQ(animator->currentState(), "Attack");
    EXPECT_FALSE(animator->getBool("Attack")) << "consumed by the transition";
    // The attack runs at speed 2 over a 1 s clip: its events fire at 0.125 s and 0.375 s.
    frames(2);
    EXPECT_TRUE(receiver->attackInProgress);
    frames(4);
    EXPECT_FALSE(receiver->attackInProgress);
    EXPECT_EQ(receiver->calls, (std::vector<std::string>{"SetAttackStart", "SetAttackEnd"}));
    // Exit time 1 = 0.5 s in: back to Idle.
    frames(2);
    EXPECT_EQ(animator->currentState(), "Idle");
}

// The Any transition leads to Attack, which is already current, so it is passed over and the
// playhead runs on.
TEST_F(AnimatorTest, AnyStateTransitionDoesNotRestartTheCurrentState) {
    animator->setTrigger("Attack");
    frames(1);
    const float t = animator->normalizedTime();
    animator->setTrigger("Attack");
    frames(1);
    EXPECT_EQ(animator->currentState(), "Attack");
    EXPECT_GT(animator->normalizedTime(), t);
    EXPECT_TRUE(animator->getBool("Attack")) << "not consumed while no transition used it";
    // The unused trigger stays set until it is reset or a transition takes it. Left alone, it
    // would start another attack once the state had gone back to Idle.
    animator->resetTrigger("Attack");
    EXPECT_FALSE(animator->getBool("Attack"));
}

// Idle to Jump needs both IsInAir and Combo equal to 3. With the bool alone nothing moves; setting
// Combo completes the pair and the next frame switches.
TEST_F(AnimatorTest, AllConditionsMustHold) {
    animator->setBool("IsInAir", true);
    frames(2);
    EXPECT_EQ(animator->currentState(), "Idle") << "Combo is still 2";
    animator->setInteger("Combo", 3);
    frames(1);
    EXPECT_EQ(animator->currentState(), "Jump");
}

TEST_F(AnimatorTest, PlayByNameOnALayerFromANormalisedTime) {
    struct Case {
        const char* state;
        int layer;
        float normalizedTime;
        bool ok;
        int checkLayer;
        const char* expectState;
        float expectTime;
    } cases[] = {
        {"Walk", 0, 0.5f, true, 0, "Walk", 0.5f},
        {"Idle", -1, 0.25f, true, 0, "Idle", 0.25f}, // -1: the first layer that has it
        {"Idle", 1, 0.0f, true, 1, "Idle", 0.0f},
        {"Walk", 1, 0.0f, false, 1, "Idle", 0.0f}, // not on that layer: unchanged
        {"Nope", -1, 0.0f, false, 0, "Idle", 0.25f},
    };
    // A refused play must return false and leave both the state and its time as they were, so the
    // refused rows check state and time too.
    for (const auto& c : cases) {
        EXPECT_EQ(animator->play(c.state, c.layer, c.normalizedTime), c.ok) << c.state;
        EXPECT_EQ(animator->currentState(c.checkLayer), c.expectState) << c.state;
        EXPECT_FLOAT_EQ(animator->normalizedTime(c.checkLayer), c.expectTime) << c.state;
    }
    // Idle's clip lasts 2 s, so a frame adds 0.0625 / 2 = 0.03125. Two frames take the normalised
    // time from 0.25 to 0.3125.
    frames(2);
    animator->play("Idle"); // already current: keeps its time
    EXPECT_FLOAT_EQ(animator->normalizedTime(0), 0.25f + 2 * kDt / 2.0f);
    // Checked without running a frame: InputY is 0, so a step would let Walk begin its fade back
    // to Idle.
    animator->play("Walk");
    EXPECT_FLOAT_EQ(animator->normalizedTime(0), 0.0f);
}

// Disabling freezes the playhead but keeps the state. Enabling enters the default state again at
// once, with no frame in between, while parameter values are not reset.
TEST_F(AnimatorTest, DisabledAnimatorHoldsAndReEnablingRestartsDefaults) {
    animator->setFloat("InputY", 1);
    frames(1);
    EXPECT_EQ(animator->currentState(), "Walk");
    animator->setEnabled(false);
    const float t = animator->normalizedTime();
    frames(4);
    EXPECT_FLOAT_EQ(animator->normalizedTime(), t);
    animator->setFloat("InputY", 0);
    animator->setEnabled(true);
    EXPECT_EQ(animator->currentState(), "Idle");
    EXPECT_FLOAT_EQ(animator->getFloat("InputY"), 0.0f) << "parameters keep their values";
}

// The reflected operations take the same path as direct calls: the trigger waits for a frame to
// move the state, while play switches at once. Here play is invoked with the state name alone.
TEST_F(AnimatorTest, OperationsAreBoundByName) {
    EXPECT_TRUE(world.invoke(*animator, "setTrigger", reflect::Value{std::string("Attack")}));
    frames(1);
    EXPECT_EQ(animator->currentState(), "Attack");
    EXPECT_TRUE(world.invoke(*animator, "play", reflect::Value{std::string("Walk")}));
    EXPECT_EQ(animator->currentState(), "Walk");
}

// With no controller there are no layers and no parameters, so queries return empty or false
// values, and setting a trigger has no effect that can be read back.
TEST(AnimatorWithoutController, IsInertAndSafe) {
    core::World world;
    world.log().capture();
    auto& scene = world.openScene(std::make_unique<core::Scene>("T"));
    auto& a = scene.createObject("A").addComponent<Animator>();
    world.run(3, kDt);
    EXPECT_EQ(a.currentState(), "");
    EXPECT_FALSE(a.play("Walk"));
    a.setTrigger("Attack");
    EXPECT_FALSE(a.getBool("Attack"));
}

} // namespace
