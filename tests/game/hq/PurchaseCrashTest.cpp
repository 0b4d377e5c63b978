// Kills a process that loops rewarded grants, health upgrades and mission unlocks at arbitrary
// moments, and checks after every kill that the store holds the state after the steps it saw
// finish, or after one more — never a price without its effect or an effect without its price.
// Driven by counts (the child reports each finished step), never by time.

#include "game/ads/RewardHandler.hpp"
#include "game/hq/MISSIONS.hpp"
#include "game/hq/Prices.hpp"
#include "game/hq/STORE.hpp"
#include "tests/engine/prefs/TempDir.hpp"
#include "tests/game/hq/HqFixture.hpp"

#include <csignal>
#include <cstdint>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

using namespace hm;
using namespace hm::test;

namespace {

// Enough for most of what there is to buy (13500 for the health levels, 5000 for the mission), so
// most steps of a round are purchases that go through: those are the ones a kill must not split.
constexpr float kStartGems = 15000.0f;
constexpr float kGrant = game::ads::RewardHandler::kRewardGems;

const char* kRewardHandler = R"(, {"name": "RewardHandler", "components": [{"type": "RewardHandler",
    "fields": {"menuStateMachine": "@menu/MenuStateMachine"}}]})";

enum class Step { Grant, Upgrade, Unlock };
// Upgrade, upgrade, unlock, grant, again and again.
Step stepAt(std::int32_t i) {
    constexpr Step kCycle[] = {Step::Upgrade, Step::Upgrade, Step::Unlock, Step::Grant};
    return kCycle[i % 4];
}

struct Economy {
    float gems = kStartGems;
    int level = 1;
    int killAll = 0;
    int grants = 0;
    bool operator==(const Economy&) const = default;

    /// What one step does, as the store and the missions screen decide it.
    void apply(Step s) {
        switch (s) {
        case Step::Grant:
            gems += kGrant;
            ++grants;
            break;
        case Step::Upgrade:
            if (level < game::hq::kMaxHealthLevel &&
                gems >= static_cast<float>(game::hq::healthUpgradePrice(level))) {
                gems -= static_cast<float>(game::hq::healthUpgradePrice(level));
                ++level;
            }
            break;
        case Step::Unlock:
            if (killAll != 1 && gems >= game::hq::kUnlockMissionPrice) {
                gems -= game::hq::kUnlockMissionPrice;
                killAll = 1;
            }
            break;
        }
    }
    /// The price of everything bought.
    float spent() const {
        float total = killAll == 1 ? game::hq::kUnlockMissionPrice : 0.0f;
        for (int l = 1; l < level; ++l)
            total += static_cast<float>(game::hq::healthUpgradePrice(l));
        return total;
    }
};

std::ostream& operator<<(std::ostream& out, const Economy& e) {
    return out << "{gems " << e.gems << ", level " << e.level << ", KILL_ALL " << e.killAll << "}";
}

// The child: plays the steps through the HQ's own components, reporting each one that returned.
[[noreturn]] void player(const std::string& file, int fd) {
    HqWorld w(
        [&](HqWorld& h) {
            if (!h.prefs().open(file)) ::_exit(3);
        },
        kRewardHandler);
    auto& store = w.component<game::hq::STORE>("STORE");
    auto& missions = w.component<game::hq::MISSIONS>("MISSIONS");
    auto& grant = w.component<game::ads::RewardHandler>("RewardHandler");
    for (std::int32_t i = 0;; ++i) {
        switch (stepAt(i)) {
        case Step::Grant:
            grant.HandleUserEarnedReward(10.0);
            break;
        case Step::Upgrade:
            store.upgradeHealth();
            break;
        case Step::Unlock:
            missions.unlockMission();
            break;
        }
        if (!w.prefs().lastError().empty()) ::_exit(4);
        if (::write(fd, &i, sizeof i) != sizeof i) ::_exit(5);
    }
}

Economy storedEconomy(const std::string& file) {
    core::World world;
    auto& prefs = world.service<prefs::Prefs>();
    EXPECT_TRUE(prefs.open(file).ok());
    Economy e;
    e.gems = prefs.getFloat("PrefMoney", 0.0f);
    e.level = prefs.getInt("PrefHealthLevel", 1);
    e.killAll = prefs.getInt("KILL_ALL", 0);
    return e;
}

} // namespace

TEST(PurchaseCrash, AKillAtAnyMomentLosesNoGemsAndGrantsNothingUnpaid) {
    TempDir dir;
    const std::string file = dir.file("prefs.db");
    std::mt19937 rng(20261224);
    constexpr int kRounds = 60;
    int endedOneAhead = 0;
    for (int round = 0; round < kRounds; ++round) {
        {
            core::World world; // a fresh economy each round
            auto& prefs = world.service<prefs::Prefs>();
            ASSERT_TRUE(prefs.open(file).ok());
            prefs.deleteAll();
            prefs.setFloat("PrefMoney", kStartGems);
        }
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(fds[0]);
            player(file, fds[1]);
        }
        ::close(fds[1]);
        // Kill after a random number of finished steps: the child is then inside the next one
        // (most of a step is its commit) or between two.
        const std::int32_t killAfter = std::uniform_int_distribution<std::int32_t>(1, 24)(rng);
        std::int32_t reported = 0, value = 0;
        while (reported < killAfter && ::read(fds[0], &value, sizeof value) == sizeof value)
            reported = value + 1;
        ::kill(pid, SIGKILL);
        while (::read(fds[0], &value, sizeof value) == sizeof value)
            reported = value + 1;
        ::close(fds[0]);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the player exited with " << WEXITSTATUS(status);
        ASSERT_GE(reported, killAfter);

        Economy done, oneMore;
        for (std::int32_t i = 0; i < reported; ++i)
            done.apply(stepAt(i));
        oneMore = done;
        oneMore.apply(stepAt(reported));
        Economy found = storedEconomy(file);
        const bool isDone =
            found.gems == done.gems && found.level == done.level && found.killAll == done.killAll;
        const bool isOneMore =
            found.gems == oneMore.gems && found.level == oneMore.level && found.killAll == oneMore.killAll;
        ASSERT_TRUE(isDone || isOneMore) << "round " << round << " after " << reported << " steps: stored "
                                         << found << ", expected " << done << " or " << oneMore;
        found.grants = isDone ? done.grants : oneMore.grants;
        endedOneAhead += !isDone;
        // The books balance: what is left plus what was bought is what was there plus what was earned.
        ASSERT_EQ(found.gems + found.spent(), kStartGems + kGrant * static_cast<float>(found.grants))
            << "round " << round;
    }
    // How many kills landed after a step's commit but before its report (for the test's record).
    RecordProperty("endedOneAhead", endedOneAhead);
}
