// The HQ's economy: health prices 300…2700 and "MAX", the upgrade and the unlock with their
// screens and stored values, the locked mission's redirect, the offer texts, the health bar, and
// a purchase whose write fails leaving nothing of itself behind.

#include "game/hq/MISSIONS.hpp"
#include "game/hq/MISSION_INFO.hpp"
#include "game/hq/STORE.hpp"
#include "game/hq/SliderRunTo1.hpp"
#include "tests/engine/prefs/TempDir.hpp"
#include "tests/game/hq/HqFixture.hpp"

#include <sqlite3.h>

using namespace hm;
using namespace hm::test;
using game::hq::MISSIONS;
using game::hq::STORE;

namespace {

// Makes the function that fills the preferences of a new HqWorld. An empty argument leaves its key
// absent, so tests can tell a missing key from a stored default. The lambda captures by value
// because it runs after this function has returned and its parameters are gone.
std::function<void(HqWorld&)> stored(std::optional<float> gems, std::optional<int> level = std::nullopt,
                                     std::optional<int> killAll = std::nullopt) {
    return [=](HqWorld& h) {
        if (gems) h.prefs().setFloat("PrefMoney", *gems);
        if (level) h.prefs().setInt("PrefHealthLevel", *level);
        if (killAll) h.prefs().setInt("KILL_ALL", *killAll);
    };
}

} // namespace

TEST(Store, PricesGrowByThreeHundredALevelAndStopAtMax) {
    struct Case {
        std::optional<int> level;
        int price;
        std::string text;
    };
    // The price is 300 times the level, so level 5 gives 1500. An absent level counts as 1. At
    // level 10 the calculation still returns 3000, and only the text changes to "MAX".
    const Case cases[] = {{std::nullopt, 300, "300"}, {1, 300, "300"},   {2, 600, "600"},
                          {5, 1500, "1500"},          {9, 2700, "2700"}, {10, 3000, "MAX"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        HqWorld w(stored(std::nullopt, c.level));
        w.hq().setState("STORE");
        auto& store = w.component<STORE>("STORE");
        EXPECT_EQ(store.calculateHealthUpgrade(), c.price);
        EXPECT_EQ(store.healthLevel, c.level.value_or(1));
        EXPECT_EQ(w.text("price"), c.text);
        EXPECT_EQ(w.text("storeMoney"), "0");
        EXPECT_EQ(w.text("storeIron"), "0");
    }
}

TEST(Store, UpgradeBuysOneLevelOrSaysWhyNot) {
    struct Case {
        const char* name;
        std::optional<float> gems;
        std::optional<int> level;
        std::string screen;
        int levelAfter;
        float gemsAfter;
        std::string price; // the price text after the press
        std::string money; // the money text after the press
    };
    // The cases sit on both sides of each limit: 299 is one gem short of 300, and 312.5 pays 300
    // and keeps 12.5. At level 10 the 5000 gems would cover the calculated 3000, yet nothing is
    // charged because the level limit decides.
    const Case cases[] = {
        {"299 at level 1", 299.0f, std::nullopt, "NOCOINS", 1, 299.0f, "300", "299"},
        {"nothing stored", std::nullopt, std::nullopt, "NOCOINS", 1, 0.0f, "300", "0"},
        {"300 at level 1", 300.0f, std::nullopt, "STORE", 2, 0.0f, "600", "0"},
        {"a fraction is kept", 312.5f, 1, "STORE", 2, 12.5f, "600", "12.5"},
        {"2700 at level 9", 2700.0f, 9, "STORE", 10, 0.0f, "MAX", "0"},
        {"level 10", 5000.0f, 10, "MAXLEVELREACHED", 10, 5000.0f, "MAX", "5000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HqWorld w(stored(c.gems, c.level));
        w.hq().setState("STORE");
        w.component<STORE>("STORE").upgradeHealth();
        EXPECT_EQ(w.screen(), c.screen);
        EXPECT_EQ(w.level(), c.levelAfter);
        // Exact comparison of floats works here because whole numbers and halves of this size are
        // stored without rounding.
        EXPECT_EQ(w.gems(), c.gemsAfter);
        EXPECT_EQ(w.text("price"), c.price);
        EXPECT_EQ(w.text("storeMoney"), c.money);
        if (c.screen != "STORE") {
            EXPECT_EQ(w.hq().previousState, "STORE") << "its back button returns to the store";
            // A refused purchase must not write the default level either: the key exists
            // afterwards only if the case stored it beforehand.
            EXPECT_EQ(w.prefs().hasKey("PrefHealthLevel"), c.level.has_value()) << "nothing is stored";
        }
    }
}

// The nine upgrades cost 300 + 600 + ... + 2700, which is 300 × 45 = 13500, so the balance must
// come out at exactly 0 on reaching level 10.
TEST(Store, ThirteenThousandFiveHundredGemsClimbFromOneToTen) {
    HqWorld w(stored(13500.0f));
    w.hq().setState("STORE");
    auto& store = w.component<STORE>("STORE");
    for (int level = 1; level < 10; ++level) {
        store.upgradeHealth();
        // ASSERT stops at the first level that goes wrong, as later ones would only repeat the
        // failure.
        ASSERT_EQ(w.level(), level + 1);
        ASSERT_EQ(w.screen(), "STORE");
    }
    EXPECT_EQ(w.gems(), 0.0f);
    EXPECT_EQ(w.text("price"), "MAX");
    // With 0 gems at level 10 both refusals could apply. The level limit is tested before the
    // balance, so the screen is MAXLEVELREACHED and not NOCOINS.
    store.upgradeHealth();
    EXPECT_EQ(w.screen(), "MAXLEVELREACHED");
    EXPECT_EQ(w.level(), 10);
}

TEST(Missions, CheckMissionStoresTheTypeAndDescribesIt) {
    HqWorld w;
    auto& missions = w.component<MISSIONS>("MISSIONS");
    missions.checkMission("GET_PACKAGE");
    EXPECT_EQ(w.text("missionText"), "Find and secure package. Reward 200.");
    EXPECT_EQ(w.prefs().getString("MISSION_TYPE"), "GET_PACKAGE");
    missions.checkMission("KILL_ALL");
    EXPECT_EQ(w.text("missionText"), "Kill all enemies. Reward 1000.");
    EXPECT_EQ(missions.currentMission, "KILL_ALL");
    EXPECT_EQ(w.prefs().getString("MISSION_TYPE"), "KILL_ALL");
}

TEST(Missions, UnlockCostsFiveThousandOnceAndOpensTheMission) {
    struct Case {
        const char* name;
        std::optional<float> gems;
        std::optional<int> killAll;
        std::string screen;
        float gemsAfter;
        int killAllAfter;
    };
    // The price is a lower bound that includes 5000 itself: 5000.5 buys and leaves 0.5, while
    // 4999.5 is refused and stays untouched.
    const Case cases[] = {
        {"exactly 5000", 5000.0f, std::nullopt, "MISSION_INFO", 0.0f, 1},
        {"5000.5", 5000.5f, std::nullopt, "MISSION_INFO", 0.5f, 1},
        {"4999.5", 4999.5f, std::nullopt, "NOCOINS", 4999.5f, 0},
        {"nothing stored", std::nullopt, std::nullopt, "NOCOINS", 0.0f, 0},
        // Bought before: a second press must not charge again.
        {"already unlocked", 6000.0f, 1, "MISSION_INFO", 6000.0f, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HqWorld w(stored(c.gems, std::nullopt, c.killAll));
        auto& missions = w.component<MISSIONS>("MISSIONS");
        // KILL_ALL is the mission whose info screen redirects while it is locked. Ending on
        // MISSION_INFO therefore shows that the unlock had taken effect by the time that screen
        // opened.
        missions.checkMission("KILL_ALL");
        w.hq().setState("UNLOCK_MISSION");
        missions.unlockMission();
        EXPECT_EQ(w.screen(), c.screen) << "the unlocked mission's info stays on screen";
        EXPECT_EQ(w.gems(), c.gemsAfter);
        EXPECT_EQ(w.prefs().getInt("KILL_ALL"), c.killAllAfter);
        // The component holds its own copy of the flag beside the stored one, and both must agree
        // after the press.
        EXPECT_EQ(missions.isKillAllActive, c.killAllAfter);
        if (c.screen == "NOCOINS") {
            // getInt gives 0 for an absent key as well as for a stored 0, so this separate check
            // proves that a refused unlock wrote nothing.
            EXPECT_FALSE(w.prefs().hasKey("KILL_ALL"));
        }
    }
}

TEST(Missions, TheLockedMissionSendsItsInfoScreenOnToTheUnlock) {
    struct Case {
        const char* mission;
        std::optional<int> killAll;
        std::string screen;
    };
    // Only a stored 1 counts as unlocked; absent, 0 and even 2 all lead to the unlock screen. The
    // lock concerns KILL_ALL alone, so GET_PACKAGE and an empty mission pass without one.
    const Case cases[] = {{"KILL_ALL", std::nullopt, "UNLOCK_MISSION"},
                          {"KILL_ALL", 0, "UNLOCK_MISSION"},
                          {"KILL_ALL", 2, "UNLOCK_MISSION"},
                          {"KILL_ALL", 1, "MISSION_INFO"},
                          {"GET_PACKAGE", std::nullopt, "MISSION_INFO"},
                          {"", std::nullopt, "MISSION_INFO"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.mission) + " " + (c.killAll ? std::to_string(*c.killAll) : "absent"));
        HqWorld w(stored(std::nullopt, std::nullopt, c.killAll));
        // The empty case skips checkMission, so no mission has been chosen and the info screen
        // must report an empty one.
        if (*c.mission) w.component<MISSIONS>("MISSIONS").checkMission(c.mission);
        w.hq().setState("MISSIONS");
        w.step(); // the missions screen starts, reading "KILL_ALL"
        w.hq().setState("MISSION_INFO");
        EXPECT_EQ(w.screen(), c.screen);
        auto& info = w.component<game::hq::MISSION_INFO>("MISSION_INFO");
        // The info screen takes over the chosen mission even when it sends the player on to the
        // unlock.
        EXPECT_EQ(info.currentMission, c.mission);
    }

    // Stored with the prefs command while the HQ runs: the copy is reloaded on request.
    HqWorld w;
    auto& missions = w.component<MISSIONS>("MISSIONS");
    missions.checkMission("KILL_ALL");
    w.prefs().setInt("KILL_ALL", 1);
    missions.getKillAllActive();
    w.hq().setState("MISSION_INFO");
    EXPECT_EQ(w.screen(), "MISSION_INFO");
}

TEST(Offers, UnlockAndNoCoinsTextsShowTheBalanceReadWhenShown) {
    struct Case {
        std::optional<float> gems;
        std::string shown;
    };
    // Whole balances appear without decimals and fractions without trailing zeros. 4999.9 has no
    // exact float form, so this case also checks that the text is rounded back to what a player
    // expects.
    const Case cases[] = {{std::nullopt, "0"}, {300.0f, "300"}, {212.5f, "212.5"}, {4999.9f, "4999.9"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        HqWorld w(stored(c.gems));
        w.hq().setState("UNLOCK_MISSION");
        EXPECT_EQ(w.text("unlockText"),
                  "Unlock this mission for 5000 gems. Currently you have " + c.shown + " gems");
        w.hq().setState("NOCOINS");
        EXPECT_EQ(w.text("noCoinsText"), "Currently you have " + c.shown +
                                             " gems. Do you want to watch video ad and get 200 gems ?");
    }
}

TEST(HealthBar, RunsFromZeroToTheLevelEachTimeTheStoreIsShown) {
    // Level 3 of 10 gives the bar a target of 0.3.
    HqWorld w(stored(std::nullopt, 3));
    w.hq().setState("STORE");
    auto& bar = w.component<game::hq::SliderRunTo1>("Bar");
    auto& slider = w.component<ui::Slider>("Bar");
    EXPECT_TRUE(bar.b);
    EXPECT_FLOAT_EQ(bar.maxValue, 0.3f);
    std::vector<float> values;
    // The limit of 60 frames is twice the expected run, so a bar that never finishes fails the
    // assertion below instead of hanging the test.
    for (int i = 0; i < 60 && bar.b; ++i) {
        w.step();
        values.push_back(slider.value());
    }
    ASSERT_FALSE(bar.b) << "the run ends once it reaches the level";
    // 0.6 units a second at 60 frames a second: 0.01 a frame, about 30 frames to 0.3.
    EXPECT_NEAR(values.front(), 0.01f, 1e-5f);
    // One frame of slack either way, because adding 0.01 repeatedly in floats can reach 0.3
    // slightly early or late.
    EXPECT_GE(values.size(), 29u);
    EXPECT_LE(values.size(), 31u);
    EXPECT_GE(slider.value(), 0.3f - 1e-5f);
    EXPECT_LT(slider.value(), 0.3f + 0.01f + 1e-5f) << "at most one frame's step past the level";
    // The bar's own running value is back at 0 once the run ends, while the slider keeps showing
    // the level.
    EXPECT_EQ(bar.value(), 0.0f);

    // The store has to be left and shown again for a new run to begin. The level changes in
    // between, so the new maximum also proves that it is read afresh at each showing.
    w.hq().setState("MAIN");
    w.prefs().setInt("PrefHealthLevel", 10);
    w.hq().setState("STORE");
    EXPECT_TRUE(bar.b);
    EXPECT_FLOAT_EQ(bar.maxValue, 1.0f) << "level 10 fills the bar";
    w.step();
    EXPECT_NEAR(slider.value(), 0.01f, 1e-5f) << "each showing runs from 0 again";
}

TEST(Purchases, AWriteThatFailsLeavesNeitherThePriceNorTheLevel) {
    TempDir dir;
    const std::string file = dir.file("prefs.db");
    HqWorld w([&](HqWorld& h) {
        // The preferences are opened on a real file so that the second SQLite connection below can
        // reach the same table.
        ASSERT_TRUE(h.prefs().open(file).ok());
        // The balance covers both the 300 upgrade and the 5000 unlock, so neither can be refused
        // for lack of gems. Storing it now also creates the row that the trigger needs, as it
        // fires on updates and not on inserts.
        h.prefs().setFloat("PrefMoney", 6000.0f);
    });
    // Another program makes the balance unwritable, as a full disk would fail the second write.
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &raw), SQLITE_OK);
    // The trigger rejects changes to "PrefMoney" alone. Writing the level or the unlock flag would
    // still succeed, so a purchase that didn't undo its other write would leave that key behind
    // and be caught below.
    ASSERT_EQ(sqlite3_exec(raw,
                           "CREATE TRIGGER poison BEFORE UPDATE ON prefs WHEN NEW.key = 'PrefMoney' "
                           "BEGIN SELECT RAISE(ABORT, 'disk full'); END;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(raw);

    w.hq().setState("STORE");
    w.take();
    w.component<STORE>("STORE").upgradeHealth();
    EXPECT_EQ(w.level(), 1);
    // level() gives 1 for an absent key too, so the key itself is checked to show that no level
    // was written.
    EXPECT_FALSE(w.prefs().hasKey("PrefHealthLevel"));
    EXPECT_EQ(w.gems(), 6000.0f);
    EXPECT_EQ(w.screen(), "STORE");
    EXPECT_EQ(w.text("price"), "300") << "the screen shows what is stored";

    // The same failure through the other purchase: the flag must not stay without its payment, and
    // the screen must not move on to the mission.
    w.component<MISSIONS>("MISSIONS").unlockMission();
    EXPECT_FALSE(w.prefs().hasKey("KILL_ALL"));
    EXPECT_EQ(w.gems(), 6000.0f);
    EXPECT_EQ(w.screen(), "STORE");
    int errors = 0;
    for (const auto& l : w.world.log().lines())
        errors += l.level == core::LogLevel::Error;
    // Two purchases failed, so at least two errors are expected; a lower bound leaves room for
    // more than one line per failure.
    EXPECT_GE(errors, 2);
}
