// Kills a writing process at arbitrary moments and checks that every write it saw return is in
// the store afterwards.

#include "engine/core/World.hpp"
#include "engine/prefs/Prefs.hpp"
#include "tests/engine/prefs/TempDir.hpp"

#include <csignal>
#include <cstdint>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace hm {
namespace {

// The child: writes round-tagged keys forever and reports each returned write on `fd`.
[[noreturn]] void writer(const std::string& file, int round, int fd) {
    core::World world;
    auto& prefs = world.service<prefs::Prefs>();
    if (!prefs.open(file)) ::_exit(3);
    for (std::int32_t i = 0;; ++i) {
        const std::string key = "r" + std::to_string(round) + "k" + std::to_string(i);
        if (i % 3 == 0)
            prefs.setInt(key, i);
        else if (i % 3 == 1)
            prefs.setFloat(key, static_cast<float>(i) + 0.5f);
        else
            prefs.setString(key, std::string(static_cast<std::size_t>(i % 50), 'v') + std::to_string(i));
        prefs.setInt("last", round * 1000000 + i);
        if (!prefs.lastError().empty()) ::_exit(4);
        if (::write(fd, &i, sizeof i) != sizeof i) ::_exit(5);
    }
}

void expectRound(const prefs::Prefs& prefs, int round, std::int32_t reported) {
    for (std::int32_t i = 0; i < reported; ++i) {
        const std::string key = "r" + std::to_string(round) + "k" + std::to_string(i);
        ASSERT_TRUE(prefs.hasKey(key)) << key << " was reported written";
        if (i % 3 == 0)
            ASSERT_EQ(prefs.getInt(key), i);
        else if (i % 3 == 1)
            ASSERT_EQ(prefs.getFloat(key), static_cast<float>(i) + 0.5f);
        else
            ASSERT_EQ(prefs.getString(key),
                      std::string(static_cast<std::size_t>(i % 50), 'v') + std::to_string(i));
    }
}

TEST(PrefsCrash, EveryReturnedWriteSurvivesSigkill) {
    test::TempDir dir;
    const std::string file = dir.file("prefs.db");
    std::mt19937 rng(20261222);
    std::vector<std::int32_t> reportedPerRound;
    constexpr int kRounds = 30;
    for (int round = 0; round < kRounds; ++round) {
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(fds[0]);
            writer(file, round, fds[1]);
        }
        ::close(fds[1]);
        // Kill after a random number of acknowledged writes: the child is then somewhere inside
        // its next write (or between two), which is exactly where a crash must not lose data.
        const std::int32_t killAfter = std::uniform_int_distribution<std::int32_t>(1, 40)(rng);
        std::int32_t reported = 0, value = 0;
        while (reported < killAfter && ::read(fds[0], &value, sizeof value) == sizeof value)
            reported = value + 1;
        ::kill(pid, SIGKILL);
        // Reports already in the pipe were writes that returned before the kill.
        while (::read(fds[0], &value, sizeof value) == sizeof value)
            reported = value + 1;
        ::close(fds[0]);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status)) << "writer exited with " << WEXITSTATUS(status);
        ASSERT_GE(reported, killAfter);
        reportedPerRound.push_back(reported);

        core::World world;
        auto& prefs = world.service<prefs::Prefs>();
        ASSERT_TRUE(prefs.open(file).ok());
        for (int r = 0; r <= round; ++r)
            expectRound(prefs, r, reportedPerRound[static_cast<std::size_t>(r)]);
        EXPECT_GE(prefs.getInt("last"), round * 1000000 + reported - 1);
    }
}

} // namespace
} // namespace hm
