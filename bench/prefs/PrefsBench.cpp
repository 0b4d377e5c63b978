// One stored-preference write against the bare SQLite upsert it wraps, on the same journal and
// sync settings, in the same run. Prints the ratio (goal: at most 2).

#include "engine/core/World.hpp"
#include "engine/prefs/Prefs.hpp"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sqlite3.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// mkdtemp overwrites the six X characters in place, so it needs the string's own writable buffer.
// Each call makes a new directory, and main relies on the file lying directly inside it when it
// cleans up.
std::string tempFile(const char* name) {
    std::string dir = (std::filesystem::temp_directory_path() / "hm-bench-prefs-XXXXXX").string();
    if (!::mkdtemp(dir.data())) std::exit(1);
    return dir + "/" + name;
}

// Times only the bind, step and reset loop; opening, creating the table and preparing the
// statement come before the clock starts. No transaction is opened, so each step commits on its
// own.
double bare(const std::string& file, const std::vector<std::string>& keys, int rounds) {
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    sqlite3_exec(db,
                 "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;"
                 "CREATE TABLE IF NOT EXISTS t (key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value) "
                 "WITHOUT ROWID",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* s = nullptr;
    // The first write of a key inserts it and later ones take the update branch, where "excluded"
    // is the row that failed to go in.
    sqlite3_prepare_v2(db,
                       "INSERT INTO t (key, type, value) VALUES (?1, 0, ?2) ON CONFLICT(key) DO UPDATE SET "
                       "type = excluded.type, value = excluded.value",
                       -1, &s, nullptr);
    const auto start = Clock::now();
    for (int r = 0; r < rounds; ++r)
        for (std::size_t i = 0; i < keys.size(); ++i) {
            // SQLITE_STATIC makes SQLite keep the pointer instead of copying the text, so the keys
            // must stay alive and unchanged while bound.
            sqlite3_bind_text(s, 1, keys[i].data(), static_cast<int>(keys[i].size()), SQLITE_STATIC);
            sqlite3_bind_int(s, 2, r);
            sqlite3_step(s);
            // A stepped statement must be reset before new values can be bound to it.
            sqlite3_reset(s);
        }
    // Read before finalize and close, so that the work SQLite does on closing, such as a WAL
    // checkpoint, is not counted.
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    sqlite3_finalize(s);
    sqlite3_close(db);
    return seconds;
}

// Builds a new World for each call. The elapsed time is computed before the World is destroyed, so
// neither setup nor teardown is in the figure.
double viaPrefs(const std::string& file, const std::vector<std::string>& keys, int rounds) {
    hm::core::World world;
    auto& prefs = world.service<hm::prefs::Prefs>();
    if (!prefs.open(file)) std::exit(1);
    const auto start = Clock::now();
    for (int r = 0; r < rounds; ++r)
        for (const auto& k : keys)
            prefs.setInt(k, r);
    return std::chrono::duration<double>(Clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 50;
    std::vector<std::string> keys;
    for (int i = 0; i < 20; ++i)
        keys.push_back("PrefKey" + std::to_string(i));
    const std::string a = tempFile("bare.db"), b = tempFile("prefs.db");
    // On a file each write is one fsync, which dominates and varies: alternate the two runs so
    // disk state drifts evenly. In memory the same pair shows the wrapper's own cost.
    struct Pair {
        const char* label;
        std::string bareFile, prefsFile;
        int rounds;
    };
    // The in-memory pair runs 200 times as many rounds because its writes skip the disk. By
    // default that is 10000 rounds of 20 keys, against 50 on file.
    const Pair pairs[] = {{"file (WAL, synchronous=FULL)", a, b, rounds},
                          {"in memory", ":memory:", ":memory:", rounds * 200}};
    // Becomes the exit status: 1 as soon as either pair goes over the goal.
    int worst = 0;
    for (const auto& p : pairs) {
        // Untimed warm-up. On file it also leaves the tables and rows in place, so the measured
        // runs there update existing keys.
        bare(p.bareFile, keys, 2);
        viaPrefs(p.prefsFile, keys, 2);
        double tBare = 0, tPrefs = 0;
        for (int rep = 0; rep < 3; ++rep) {
            tBare += bare(p.bareFile, keys, p.rounds);
            tPrefs += viaPrefs(p.prefsFile, keys, p.rounds);
        }
        // The 3.0 must match the number of repetitions above. By default the file pair makes 3 ×
        // 50 × 20 = 3000 writes per side, so 0.6 s in total prints as 200 us per write.
        const double n = 3.0 * p.rounds * static_cast<double>(keys.size());
        const double ratio = tPrefs / tBare;
        std::printf("%s: bare upsert %.2f us/write, Prefs.setInt %.2f us/write, ratio prefs/bare = %.3f "
                    "(goal <= 2)\n",
                    p.label, tBare / n * 1e6, tPrefs / n * 1e6, ratio);
        if (ratio > 2.0) worst = 1;
    }
    // Removes the whole temporary directory, which also takes any WAL side files with it.
    std::filesystem::remove_all(std::filesystem::path(a).parent_path());
    std::filesystem::remove_all(std::filesystem::path(b).parent_path());
    return worst;
}
