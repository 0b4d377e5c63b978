// Movement on the shipped rig: walking relative to the character's facing, the jump and its
// grounded/airborne states, and the movement edge cases (no air control, no deceleration, held
// jump, standing still through an attack).

#include "tests/game/thirdperson/ThirdPersonFixture.hpp"

using namespace hm;
using namespace hm::test;

namespace {

glm::vec2 flat(glm::vec3 v) {
    return {v.x, v.z};
}

TEST(Movement, WalksAlongTheStickTurnedByTheCharactersFacing) {
    struct Case {
        float facing; // yaw, degrees
        glm::vec2 stick;
        glm::vec2 way; // world (x, z) direction expected
    } cases[] = {
        {0, {0, 1}, {0, 1}},    {0, {1, 0}, {1, 0}},    {0, {0, -1}, {0, -1}},
        {0, {-1, 0}, {-1, 0}},  {90, {0, 1}, {1, 0}},   {90, {1, 0}, {0, -1}},
        {90, {0, -1}, {-1, 0}}, {90, {-1, 0}, {0, 1}},  {180, {0, 1}, {0, -1}},
        {-90, {0, 1}, {-1, 0}}, {0, {0.5f, 0}, {1, 0}}, {45, {0, 1}, {0.7071f, 0.7071f}},
    };
    for (const auto& c : cases) {
        Yard yard;
        yard.heroT().setEulerAngles({0, c.facing, 0});
        ASSERT_TRUE(yard.settle());
        yard.input().setAxis("Horizontal", c.stick.x);
        yard.input().setAxis("Vertical", c.stick.y);
        yard.step(); // the input reaches the movement in the next frame's input phase
        const glm::vec3 from = yard.heroT().position();
        const int n = frames(0.25);
        yard.step(n);
        const glm::vec2 moved = flat(yard.heroT().position() - from);
        const float speed = glm::length(c.stick) * yard.movement().MaxSpeed;
        const std::string what = "facing " + std::to_string(c.facing) + ", stick " +
                                 std::to_string(c.stick.x) + "," + std::to_string(c.stick.y);
        EXPECT_NEAR(glm::length(moved), speed * n * kDt, 0.02f) << what;
        EXPECT_GT(glm::dot(glm::normalize(moved), c.way), 0.9999f) << what;
        EXPECT_NEAR(yard.heroT().position().y, 0.0f, 0.05f) << what << ": stays on the ground";
        EXPECT_FLOAT_EQ(yard.animator().getFloat("InputX"), c.stick.x) << what;
        EXPECT_FLOAT_EQ(yard.animator().getFloat("InputY"), c.stick.y) << what;
        EXPECT_FALSE(yard.animator().getBool("IsInAir")) << what;
        EXPECT_EQ(yard.animator().currentState(), "Locomotion") << what;
        EXPECT_NEAR(headingGap(yawOf(yard.heroT()), c.facing), 0.0f, 1e-3f)
            << what << ": walking never turns";
    }
}

// One line per change of what a jump looks like from outside: the mover's ground test, the
// animator's "IsInAir" and state.
TEST(Movement, AJumpGoesFromGroundedToAirborneAndBack) {
    Yard yard;
    ASSERT_TRUE(yard.settle());
    yard.input().pressButton("Jump");
    yard.step();
    yard.input().releaseButton("Jump");
    std::vector<std::string> journal;
    std::string last;
    float peak = 0.0f;
    int airborne = 0;
    for (int i = 0; i < frames(2.0); ++i) {
        yard.step();
        const bool grounded = yard.mover().isGrounded();
        airborne += grounded ? 0 : 1;
        peak = std::max(peak, yard.heroT().position().y);
        const std::string now = std::string(grounded ? "grounded" : "airborne") +
                                (yard.animator().getBool("IsInAir") ? " IsInAir " : " on foot ") +
                                yard.animator().currentState();
        if (now != last) journal.push_back(now);
        last = now;
    }
    // The launch frame (not in the journal) starts on the ground; "IsInAir" follows from the
    // next frame, as it reports the ground test taken before each frame's move. The jump clip is
    // entered after its 0.1 s fade and left when the character lands, before its 0.8 s are up.
    EXPECT_EQ(journal, (std::vector<std::string>{"airborne IsInAir Locomotion", "airborne IsInAir Jump",
                                                 "grounded IsInAir Jump", "grounded on foot Jump",
                                                 "grounded on foot Locomotion"}));
    // 4 m/s up against 10 m/s²: 0.8 m high, 0.8 s in the air.
    EXPECT_NEAR(peak, 0.8f, 0.05f);
    EXPECT_NEAR(airborne * kDt, 0.8f, 0.05f);
    EXPECT_NEAR(yard.heroT().position().y, 0.0f, 0.05f);
}

// The edge cases of the movement: each row drives the stick and the jump over a few phases and
// checks the horizontal velocity (m/s) the character moves at, and whether it is in the air, at
// the end of each phase.
struct Phase {
    glm::vec2 stick;
    bool jump;
    double seconds;
    glm::vec2 velocity; // world (x, z), m/s
    bool airborne;
};
struct MoveCase {
    const char* name;
    glm::vec3 start;
    std::vector<Phase> phases;
};

const MoveCase kMoveCases[] = {
    {"both axes at zero stop the character at once",
     {0, 0, 0},
     {{{0, 1}, false, 0.5, {0, 10}, false}, {{0, 0}, false, kDt, {0, 0}, false}}},
    {"walking off a ledge keeps the horizontal velocity until landing",
     {19, 2, 0},
     // On the ledge (x 15..25, 2 m high), 4 m from its edge, towards -x at 10 m/s: off the edge
     // after about 0.44 s; neither a released nor a reversed stick changes the velocity in the
     // air (2 m of drop take 0.63 s), and the landing with the stick released stops at once.
     {{{-1, 0}, false, 0.5, {-10, 0}, true},
      {{0, 0}, false, 0.2, {-10, 0}, true},
      {{1, 0}, false, 0.2, {-10, 0}, true},
      {{0, 0}, false, 0.6, {0, 0}, false}}},
    {"no air control: the stick in a jump changes nothing",
     {0, 0, 0},
     {{{0, 0}, true, kDt, {0, 0}, true},
      {{1, 1}, false, 0.4, {0, 0}, true},
      {{0, 0}, false, 0.6, {0, 0}, false}}},
    {"a held jump relaunches on every landing",
     {0, 0, 0},
     {{{0, 0}, true, 0.5, {0, 0}, true},
      {{0, 0}, true, 0.8, {0, 0}, true},
      {{0, 0}, true, 0.8, {0, 0}, true}}},
};

class MovementEdges : public ::testing::TestWithParam<MoveCase> {};

TEST_P(MovementEdges, Hold) {
    const MoveCase& c = GetParam();
    Yard yard;
    yard.heroT().setPosition(c.start);
    ASSERT_TRUE(yard.settle());
    for (std::size_t p = 0; p < c.phases.size(); ++p) {
        const Phase& ph = c.phases[p];
        yard.input().setAxis("Horizontal", ph.stick.x);
        yard.input().setAxis("Vertical", ph.stick.y);
        ph.jump ? yard.input().pressButton("Jump") : yard.input().releaseButton("Jump");
        const int n = std::max(1, frames(ph.seconds));
        glm::vec3 before = yard.heroT().position();
        for (int i = 0; i < n; ++i) {
            before = yard.heroT().position();
            yard.step();
        }
        const glm::vec2 v = flat(yard.heroT().position() - before) / kDt;
        EXPECT_NEAR(v.x, ph.velocity.x, 0.05f) << c.name << ", phase " << p;
        EXPECT_NEAR(v.y, ph.velocity.y, 0.05f) << c.name << ", phase " << p;
        EXPECT_EQ(!yard.mover().isGrounded(), ph.airborne) << c.name << ", phase " << p;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, MovementEdges, ::testing::ValuesIn(kMoveCases), [](const auto& info) {
    std::string n = info.param.name;
    for (char& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return n;
});

TEST(Movement, StandsStillThroughAnAttackWithTheLocomotionHeldAtZero) {
    Yard yard;
    ASSERT_TRUE(yard.settle());
    yard.input().setAxis("Vertical", 1);
    yard.step(frames(0.25));
    yard.input().pressMouseButton(0);
    yard.step();
    yard.input().releaseMouseButton(0);
    yard.step(2); // the attack clip's first event tells Combat the attack is on
    ASSERT_TRUE(yard.combat().AttackInProgress());
    const glm::vec3 at = yard.heroT().position();
    int still = 0;
    while (yard.combat().AttackInProgress() && still < frames(2.0)) {
        yard.step();
        ++still;
        EXPECT_EQ(yard.heroT().position(), at) << "the mover is not called during an attack";
        EXPECT_EQ(yard.animator().getFloat("InputX"), 0.0f);
        EXPECT_EQ(yard.animator().getFloat("InputY"), 0.0f);
    }
    EXPECT_NEAR(still * kDt, 0.85f, 0.06f) << "until the clip's SetAttackEnd";
    yard.step(2);
    EXPECT_GT(yard.heroT().position().z, at.z) << "the held stick walks on once it is over";
}

TEST(Movement, WithoutAnAnimatorDoesNothing) {
    Yard yard;
    yard.world.destroy(yard.animator());
    yard.step(2); // the animator goes at the end of the first frame
    const glm::vec3 at = yard.heroT().position();
    yard.input().setAxis("Vertical", 1);
    yard.step(10);
    EXPECT_EQ(yard.heroT().position(), at);
}

} // namespace
