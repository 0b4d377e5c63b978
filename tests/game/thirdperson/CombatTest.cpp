// Combat on the shipped rig: each press of a mouse button sets its animator trigger once, the
// attack wins a tie, and a press during an attack is dropped rather than queued.

#include "tests/game/thirdperson/ThirdPersonFixture.hpp"

#include <map>

using namespace hm;
using namespace hm::test;

namespace {

struct Press {
    int frame;
    int button;
    int heldFrames = 1;
};
struct AttackCase {
    const char* name;
    std::vector<Press> presses;
    std::vector<std::string> attacks; // attack states entered, in order
};

// The Attack clip is 0.9 s (its SetAttackEnd at 0.85 s), the Ability clip 1.5 s (at 1.4 s);
// frames are 1/64 s.
const AttackCase kAttackCases[] = {
    {"button 0 sets Attack", {{0, 0}}, {"Attack"}},
    {"button 1 sets Ability", {{0, 1}}, {"Ability"}},
    {"both in one frame set only Attack", {{0, 0}, {0, 1}}, {"Attack"}},
    {"button 0 during the attack is dropped", {{0, 0}, {20, 0}}, {"Attack"}},
    {"button 1 during the attack is dropped", {{0, 0}, {30, 1}}, {"Attack"}},
    {"button 0 during the ability is dropped", {{0, 1}, {60, 0}}, {"Ability"}},
    {"a press after the attack is a new attack", {{0, 0}, {75, 0}}, {"Attack", "Attack"}},
    {"the ability after the attack", {{0, 0}, {75, 1}}, {"Attack", "Ability"}},
    {"a held button attacks once", {{0, 0, 150}}, {"Attack"}},
};

class AttackPresses : public ::testing::TestWithParam<AttackCase> {};

TEST_P(AttackPresses, TriggerOncePerPress) {
    const AttackCase& c = GetParam();
    Yard yard;
    ASSERT_TRUE(yard.settle());
    std::vector<std::string> entered;
    std::string last = yard.animator().currentState();
    std::map<int, int> held; // button -> frames left
    for (int f = 0; f < frames(3.5); ++f) {
        for (const Press& p : c.presses)
            if (p.frame == f) {
                yard.input().pressMouseButton(p.button);
                held[p.button] = p.heldFrames;
            }
        yard.step();
        for (auto& [button, left] : held)
            if (left > 0 && --left == 0) yard.input().releaseMouseButton(button);
        const std::string now = yard.animator().currentState();
        if (now != last && (now == "Attack" || now == "Ability")) entered.push_back(now);
        last = now;
    }
    EXPECT_EQ(entered, c.attacks) << c.name;
    EXPECT_FALSE(yard.animator().getBool("Attack")) << c.name << ": nothing left queued";
    EXPECT_FALSE(yard.animator().getBool("Ability")) << c.name << ": nothing left queued";
    EXPECT_FALSE(yard.combat().AttackInProgress()) << c.name;
    EXPECT_EQ(yard.animator().currentState(), "Locomotion") << c.name;
}

INSTANTIATE_TEST_SUITE_P(Cases, AttackPresses, ::testing::ValuesIn(kAttackCases), [](const auto& info) {
    std::string n = info.param.name;
    for (char& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return n;
});

} // namespace
