/*
 * Checks what game code sees of keys, buttons, touches and axes frame by frame. Changes come from
 * direct calls or from a parsed script, wait until the world steps, and are then read back through
 * the getters. The fixture steps the world with a fixed dt, so a script time maps to a known
 * frame. Most tests compare a list of down, held and up states, one entry per frame, because the
 * timing of the edges matters as much as the state itself.
 */
#include "engine/input/Input.hpp"

#include "engine/core/World.hpp"

#include <gtest/gtest.h>

using namespace hm;
using namespace hm::input;

namespace {

constexpr float kDt = 0.1f;

// What a behaviour would see of one control in one frame.
struct Seen {
    bool down, held, up;
    bool operator==(const Seen&) const = default;
};
// Lets the test framework print readable states when two lists differ.
std::ostream& operator<<(std::ostream& os, const Seen& s) {
    return os << "{down " << s.down << ", held " << s.held << ", up " << s.up << "}";
}

class InputFrames : public ::testing::Test {
protected:
    core::World world;
    // Bound to the service inside the world, so the world must be declared first.
    Input& input = world.service<Input>();

    void play(const char* text) {
        auto script = InputScript::parse(text);
        // A failed assertion returns from this helper only; the calling test is marked as failed
        // but keeps running.
        ASSERT_TRUE(script.ok()) << script.error();
        input.playScript(std::move(script.value()));
    }
    // Steps first and samples afterwards, so entry 0 is what the first frame showed.
    template <class F> std::vector<Seen> record(int frames, F f) {
        std::vector<Seen> out;
        for (int i = 0; i < frames; ++i) {
            world.step(kDt);
            out.push_back(f());
        }
        return out;
    }
};

// Frame times with dt 0.1: frame 1 at 0.1, frame 2 at 0.2, ...
TEST_F(InputFrames, ScriptedKeyGoesDownHeldUpOnItsFrames) {
    play("0.2 key down Escape\n0.4 key up Escape\n");
    auto seen = record(5, [&] {
        return Seen{input.getKeyDown("Escape"), input.getKey("Escape"), input.getKeyUp("Escape")};
    });
    // The press at 0.2 shows in frame 2 as down and held together, and frame 3 is held alone. The
    // release at 0.4 shows in frame 4 as up, with held already false.
    std::vector<Seen> expected = {{false, false, false},
                                  {true, true, false},
                                  {false, true, false},
                                  {false, false, true},
                                  {false, false, false}};
    EXPECT_EQ(seen, expected);
}

TEST_F(InputFrames, TapIsDownOneFrameAndUpTheNext) {
    play("0.1 button Jump tap\n0.1 mouse 1 tap\n");
    auto jump = record(3, [&] {
        return Seen{input.getButtonDown("Jump"), input.getButton("Jump"), input.getButtonUp("Jump")};
    });
    std::vector<Seen> expected = {{true, true, false}, {false, false, true}, {false, false, false}};
    EXPECT_EQ(jump, expected);
}

TEST_F(InputFrames, PressAndReleaseInOneFrameAreNotLost) {
    // Both calls come before the first step. The release has to be put off by a frame, or the
    // press would cancel out and game code would see nothing.
    input.pressMouseButton(2);
    input.releaseMouseButton(2);
    auto seen = record(2, [&] {
        return Seen{input.getMouseButtonDown(2), input.getMouseButton(2), input.getMouseButtonUp(2)};
    });
    std::vector<Seen> expected = {{true, true, false}, {false, false, true}};
    EXPECT_EQ(seen, expected);
}

TEST_F(InputFrames, ChangesTakeEffectOnlyInTheNextInputPhase) {
    world.step(kDt);
    input.pressKey("Space");
    // The press has been made, but the state stays as it was until the next step, so code running
    // within one frame gets the same answer throughout.
    EXPECT_FALSE(input.getKey("Space"));
    world.step(kDt);
    EXPECT_TRUE(input.getKeyDown("Space"));
    EXPECT_TRUE(input.getButtonDown("Jump")) << "Space holds the Jump button";
}

TEST_F(InputFrames, NamesIgnoreCaseAndSpaces) {
    input.pressKey("Left Shift");
    world.step(kDt);
    EXPECT_TRUE(input.getKey("LeftShift"));
    EXPECT_TRUE(input.getKey("leftshift"));
    EXPECT_FALSE(input.getKey("RightShift"));
}

TEST_F(InputFrames, TouchCountsAsMouseButtonZero) {
    input.beginTouch(7, {10, 20});
    world.step(kDt);
    EXPECT_EQ(input.touchCount(), 1);
    EXPECT_TRUE(input.getMouseButtonDown(0));
    EXPECT_TRUE(input.getButtonDown("Fire1"));
    // The touch also moves the mouse position, so code written for the mouse needs no touch
    // handling of its own.
    EXPECT_EQ(input.mousePosition(), glm::vec2(10, 20));
    input.beginTouch(8, {30, 20});
    world.step(kDt);
    EXPECT_EQ(input.touchCount(), 2);
    EXPECT_FALSE(input.getMouseButtonDown(0)) << "a second finger is not a new press";
    // Both fingers lift before the same step, and the button goes up once the count reaches 0.
    input.endTouch(7);
    input.endTouch(8);
    world.step(kDt);
    EXPECT_EQ(input.touchCount(), 0);
    EXPECT_TRUE(input.getMouseButtonUp(0));
}

TEST_F(InputFrames, AxesHoldUntilChangedAndKeysDriveMovementAxes) {
    play("0.1 axis Vertical 1\n0.3 axis Vertical -0.5\n");
    world.step(kDt);
    EXPECT_FLOAT_EQ(input.getAxis("Vertical"), 1.0f);
    // Nothing in the script falls on frame 2; the axis keeps the 1 from frame 1 until the entry at
    // 0.3.
    world.step(kDt);
    EXPECT_FLOAT_EQ(input.getAxis("Vertical"), 1.0f);
    world.step(kDt);
    EXPECT_FLOAT_EQ(input.getAxis("Vertical"), -0.5f);
    EXPECT_FLOAT_EQ(input.getAxis("Mouse X"), 0.0f);

    input.pressKey("A");
    world.step(kDt);
    EXPECT_FLOAT_EQ(input.getAxis("Horizontal"), -1.0f);
    // A is still held and would give -1.
    input.setAxis("Horizontal", 0.25f);
    world.step(kDt);
    EXPECT_FLOAT_EQ(input.getAxis("Horizontal"), 0.25f) << "a set axis wins over keys";
}

TEST_F(InputFrames, ScriptVerbsGoToTheirHandlersInTheirFrame) {
    std::vector<std::pair<std::uint64_t, std::string>> calls;
    // The handler runs during the step, so the frame count it stores tells in which frame the
    // event was delivered: time 0.2 is frame 2.
    input.onScriptVerb("click",
                       [&](const ScriptEvent& e) { calls.emplace_back(world.time().frameCount, e.args[0]); });
    world.log().capture();
    play("0.2 click \"Store Button\"\n0.3 gaze none\n");
    world.run(3, kDt);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], (std::pair<std::uint64_t, std::string>{2, "Store Button"}));
    // A verb without a handler is reported with its script line and then counts as dealt with, so
    // the script does not stay pending.
    EXPECT_TRUE(world.log().contains("input script line 2: nothing handles 'gaze'"));
    EXPECT_FALSE(input.scriptPending());
}

// A gyroscope is absent until something says otherwise.
TEST(InputGyroscope, IsSettable) {
    core::World world;
    auto& input = world.service<Input>();
    EXPECT_FALSE(input.gyroscopePresent());
    input.setGyroscopePresent(true);
    EXPECT_TRUE(input.gyroscopePresent());
}

} // namespace
