// PlayerInput: each control as the components of the character see it, in the frame it happens,
// whatever order they run in.

#include "engine/core/Reflection.hpp"
#include "tests/game/thirdperson/ThirdPersonFixture.hpp"

#include <limits>
#include <memory>

using namespace hm;
using namespace hm::test;
using game::thirdperson::PlayerInput;

namespace {

// Created before PlayerInput on the same object, so its update runs first: it records what it
// reads each frame.
class EarlyReader : public core::Behaviour {
    HM_COMPONENT(EarlyReader)
public:
    struct Seen {
        bool attack, special, jump, mode;
        glm::vec2 move;
    };
    // One entry per world step, in step order, so an index into it is a frame number counted from
    // the last clear().
    std::vector<Seen> seen;
    // Looks PlayerInput up on every update rather than keeping a pointer, since it is added to the
    // object only after this reader. The result is used without a null check, so a reader must
    // share its object with a PlayerInput.
    void onUpdate() override {
        const auto* in = object().getComponent<PlayerInput>();
        seen.push_back({in->AttackInput(), in->SpecialAttackInput(), in->JumpInput(),
                        in->ChangeCameraModeInput(), in->MovementInput()});
    }
};

// The function-local static builds the type info on the first call and hands out the same object
// afterwards, so its address stays valid for the whole run.
const reflect::TypeInfo& EarlyReader::staticType() {
    static const auto info = reflect::TypeBuilder<EarlyReader>("EarlyReader").build();
    return info;
}

// One object carrying the reader and then PlayerInput. The order of the two addComponent calls is
// what makes the reader update first; swapped, the test would no longer show that a component
// running ahead of PlayerInput sees this frame's input.
struct InputWorld : ::testing::Test {
    core::World world{core::World::Settings{1, kDt}};
    EarlyReader* reader = nullptr;
    InputWorld() {
        input::registerTypes(world.types());
        auto& scene = world.openScene(std::make_unique<core::Scene>("T"));
        auto& o = scene.createObject("Hero");
        reader = &o.addComponent<EarlyReader>();
        o.addComponent<PlayerInput>();
    }
    input::Input& in() { return world.service<input::Input>(); }
};

// Each case takes three steps: press, step, step, release, step. That gives seen[0] for the press,
// seen[1] for the hold and seen[2] for the release. All cases share one world, so a release has to
// undo everything its press did, or the next case starts with a control still on.
TEST_F(InputWorld, EachControlIsSeenInTheFrameItHappensAndPressesOnlyThen) {
    struct Case {
        const char* name;
        std::function<void(input::Input&)> press;
        std::function<void(input::Input&)> release;
        // The values run attack, special, jump, mode, move. Attack, special and mode are true in
        // the press frame only, while jump stays true for as long as it is held, so its two rows
        // are alike.
        EarlyReader::Seen pressed; // in the frame of the press
        EarlyReader::Seen held;    // the frame after, still held
    } cases[] = {
        {"mouse 0",
         [](auto& i) { i.pressMouseButton(0); },
         [](auto& i) { i.releaseMouseButton(0); },
         {true, false, false, false, {0, 0}},
         {false, false, false, false, {0, 0}}},
        {"mouse 1",
         [](auto& i) { i.pressMouseButton(1); },
         [](auto& i) { i.releaseMouseButton(1); },
         {false, true, false, false, {0, 0}},
         {false, false, false, false, {0, 0}}},
        {"key F",
         [](auto& i) { i.pressKey("F"); },
         [](auto& i) { i.releaseKey("F"); },
         {false, false, false, true, {0, 0}},
         {false, false, false, false, {0, 0}}},
        {"Jump (Space)",
         [](auto& i) { i.pressKey("Space"); },
         [](auto& i) { i.releaseKey("Space"); },
         {false, false, true, false, {0, 0}},
         {false, false, true, false, {0, 0}}},
        {"stick",
         [](auto& i) {
             // Both values are exact in binary, so the move can be compared with EXPECT_EQ and
             // needs no tolerance.
             i.setAxis("Horizontal", 0.5f);
             i.setAxis("Vertical", -1.0f);
         },
         [](auto& i) {
             i.setAxis("Horizontal", 0.0f);
             i.setAxis("Vertical", 0.0f);
         },
         {false, false, false, false, {0.5f, -1.0f}},
         {false, false, false, false, {0.5f, -1.0f}}},
        {"keys D and W",
         [](auto& i) {
             // Two keys give a full 1 on both axes: the move is not scaled to unit length, so a
             // diagonal is about 1.41 long.
             i.pressKey("D");
             i.pressKey("W");
         },
         [](auto& i) {
             i.releaseKey("D");
             i.releaseKey("W");
         },
         {false, false, false, false, {1, 1}},
         {false, false, false, false, {1, 1}}},
        // An axis driven past its end or to NaN (a broken pad, a script) reads within -1..1.
        {"axis out of range",
         [](auto& i) {
             // 7 reads as 1 and NaN as 0, giving {1, 0}. NaN compares false with everything,
             // itself included, so one that leaked through would fail the equality check below.
             i.setAxis("Horizontal", 7.0f);
             i.setAxis("Vertical", std::numeric_limits<float>::quiet_NaN());
         },
         [](auto& i) {
             i.setAxis("Horizontal", 0.0f);
             i.setAxis("Vertical", 0.0f);
         },
         {false, false, false, false, {1, 0}},
         {false, false, false, false, {1, 0}}},
    };
    for (const auto& c : cases) {
        // Drops the frames of the previous case, so that the count of three below holds for each
        // case.
        reader->seen.clear();
        c.press(in());
        world.step(kDt);
        world.step(kDt);
        c.release(in());
        world.step(kDt);
        // An ASSERT, because seen[0] to seen[2] are indexed next and a shorter vector would be
        // read past its end.
        ASSERT_EQ(reader->seen.size(), 3u);
        for (int f = 0; f < 2; ++f) {
            const auto& want = f == 0 ? c.pressed : c.held;
            const auto& got = reader->seen[f];
            EXPECT_EQ(got.attack, want.attack) << c.name << " frame " << f;
            EXPECT_EQ(got.special, want.special) << c.name << " frame " << f;
            EXPECT_EQ(got.jump, want.jump) << c.name << " frame " << f;
            EXPECT_EQ(got.mode, want.mode) << c.name << " frame " << f;
            EXPECT_EQ(got.move, want.move) << c.name << " frame " << f;
        }
        // The release comes before the third step, so that very frame must already read neutral:
        // jump off and the move back at zero.
        const auto& after = reader->seen[2];
        EXPECT_FALSE(after.attack || after.special || after.jump || after.mode) << c.name << " released";
        EXPECT_EQ(after.move, glm::vec2(0.0f)) << c.name << " released";
    }
}

} // namespace
