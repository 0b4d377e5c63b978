/*
 * Checks the preference store through its public calls, then the command line tool that works on
 * the same kind of file. The store tests take Prefs as a service from a World of their own, so
 * they start without values. The store takes writes before open(); tests about files first open a
 * path inside a TempDir, and a second World opening that path plays the part of a restart. Write
 * failures are provoked by SQL triggers added through a separate SQLite connection. Typed reads
 * and tool commands are driven by tables, one test per row.
 */
#include "engine/prefs/Prefs.hpp"

#include "engine/core/World.hpp"
#include "engine/prefs/PrefsCommand.hpp"
#include "tests/engine/prefs/TempDir.hpp"

#include <fstream>
#include <gtest/gtest.h>
#include <limits>
#include <sqlite3.h>
#include <sstream>
#include <stdexcept>

namespace hm {
namespace {

using test::TempDir;

// What a reader sees for each key after the writes of one row, read with each type.
struct ReadCase {
    // Also names the test, once the characters that may not stand in a test name are replaced.
    const char* name;
    // A plain function pointer, so the lambdas in the table can't capture anything.
    void (*write)(prefs::Prefs&);
    // 7 in every row, and no row writes 7, so an expected 7 means that the read fell back to its
    // default.
    int intDefault;
    int expectInt;
    float expectFloat;        // read with default -1
    const char* expectString; // read with default "def"
    // Tells a missing key from one that holds another type: a stored string "12" gives both number
    // reads their default, yet the key exists.
    bool has;
};

// The rows pin down conversion. Ints and floats read as each other: -2.75 gives the int -2, and
// 1e30 gives the largest int. Text never converts in either direction, so "12" is no number and 42
// reads as "def". The smallest int is a power of two, which a float holds exactly, so that row can
// compare for equality.
const ReadCase kReadCases[] = {
    {"absent", [](prefs::Prefs&) {}, 7, 7, -1.0f, "def", false},
    {"int", [](prefs::Prefs& p) { p.setInt("k", 42); }, 7, 42, 42.0f, "def", true},
    {"negative int", [](prefs::Prefs& p) { p.setInt("k", -1); }, 7, -1, -1.0f, "def", true},
    {"int extremes", [](prefs::Prefs& p) { p.setInt("k", std::numeric_limits<int>::min()); }, 7,
     std::numeric_limits<int>::min(), static_cast<float>(std::numeric_limits<int>::min()), "def", true},
    {"float truncates toward zero", [](prefs::Prefs& p) { p.setFloat("k", -2.75f); }, 7, -2, -2.75f, "def",
     true},
    {"huge float clamps", [](prefs::Prefs& p) { p.setFloat("k", 1e30f); }, 7, std::numeric_limits<int>::max(),
     1e30f, "def", true},
    {"string is no number", [](prefs::Prefs& p) { p.setString("k", "12"); }, 7, 7, -1.0f, "12", true},
    {"empty string is a value", [](prefs::Prefs& p) { p.setString("k", ""); }, 7, 7, -1.0f, "", true},
    {"last write wins across types",
     [](prefs::Prefs& p) {
         // The second write replaces the value together with its type: afterwards the string read
         // gives "def", not "x".
         p.setString("k", "x");
         p.setFloat("k", 3.5f);
     },
     7, 3, 3.5f, "def", true},
    {"keys are case-sensitive", [](prefs::Prefs& p) { p.setInt("K", 1); }, 7, 7, -1.0f, "def", false},
};

class PrefsReads : public ::testing::TestWithParam<ReadCase> {};

TEST_P(PrefsReads, ReadWithEachType) {
    const ReadCase& c = GetParam();
    core::World world;
    auto& prefs = world.service<prefs::Prefs>();
    c.write(prefs);
    EXPECT_EQ(prefs.getInt("k", c.intDefault), c.expectInt);
    EXPECT_EQ(prefs.getFloat("k", -1.0f), c.expectFloat);
    EXPECT_EQ(prefs.getString("k", "def"), c.expectString);
    EXPECT_EQ(prefs.hasKey("k"), c.has);
}

// Test names may hold only letters, digits and underscores, so "negative int" becomes
// "negative_int". Names of two rows must still differ after this replacement.
INSTANTIATE_TEST_SUITE_P(Contract, PrefsReads, ::testing::ValuesIn(kReadCases), [](const auto& info) {
    std::string n = info.param.name;
    // isalnum is undefined for negative values other than EOF, and a plain char may be negative,
    // hence the cast to unsigned char.
    for (char& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return n;
});

// None of these keys was written, so each reader shows its built-in fallback.
TEST(Prefs, DefaultsOfTheReadersWithoutArguments) {
    core::World world;
    auto& prefs = world.service<prefs::Prefs>();
    EXPECT_EQ(prefs.getInt("GDPR"), 0);
    EXPECT_EQ(prefs.getFloat("PrefMoney"), 0.0f);
    EXPECT_EQ(prefs.getString("PrefLanguage"), "");
}

TEST(Prefs, DeleteAllRemovesEveryTypeAndKeysComeBackOnWrite) {
    core::World world;
    auto& prefs = world.service<prefs::Prefs>();
    prefs.setInt("DEV", 1);
    prefs.setFloat("PrefMoney", 200.0f);
    prefs.setString("PrefLanguage", "English");
    prefs.deleteAll();
    EXPECT_FALSE(prefs.hasKey("DEV"));
    EXPECT_FALSE(prefs.hasKey("PrefMoney"));
    EXPECT_FALSE(prefs.hasKey("PrefLanguage"));
    // Only the argument supplies this 1. The read stores nothing, as the count of entries below
    // confirms.
    EXPECT_EQ(prefs.getInt("FirstRunPref", 1), 1);
    prefs.setInt("FirstRunPref", 0);
    // A stored 0 is a value and wins over the default of 1.
    EXPECT_EQ(prefs.getInt("FirstRunPref", 1), 0);
    // Just the key written after deleteAll(); the three deleted ones are gone from the listing
    // too.
    EXPECT_EQ(prefs.entries().size(), 1u);
}

TEST(Prefs, ReopenKeepsValuesAndANewVersionStartsWithItsNoticeUnaccepted) {
    TempDir dir;
    const std::string file = dir.file("prefs.db");
    {
        // This World ends with the block, before the file is opened again, so the values below can
        // come only from disk.
        core::World world;
        auto& prefs = world.service<prefs::Prefs>();
        ASSERT_TRUE(prefs.open(file).ok());
        // The key is joined from a prefix and a version, so each version has its own entry. The 1
        // stored for "NOTICE1.4" says nothing about "NOTICE1.5".
        prefs.setInt(std::string("NOTICE") + "1.4", 1);
        prefs.setInt("GDPR", -1);
        prefs.setFloat("PrefMoney", 400.5f);
        // Non-ASCII letters, quotes and a line break must come back byte for byte.
        prefs.setString("PrefLanguage", "Español \"ü\"\n");
    }
    core::World world;
    auto& prefs = world.service<prefs::Prefs>();
    ASSERT_TRUE(prefs.open(file).ok());
    EXPECT_EQ(prefs.getInt("NOTICE1.4"), 1);
    EXPECT_EQ(prefs.getInt("NOTICE1.5"), 0) << "the next version's notice is not accepted yet";
    EXPECT_EQ(prefs.getInt("GDPR"), -1);
    EXPECT_EQ(prefs.getFloat("PrefMoney"), 400.5f);
    EXPECT_EQ(prefs.getString("PrefLanguage"), "Español \"ü\"\n");
}

TEST(Prefs, KeysAndValuesAreDataNeverSql) {
    core::World world;
    auto& prefs = world.service<prefs::Prefs>();
    // Pasted into a statement, this text would close the string literal and drop the table. It is
    // used as key and as value, and the next write shows that the table is still there.
    const std::string nasty = "x'); DROP TABLE prefs; --";
    prefs.setString(nasty, nasty);
    prefs.setInt("other", 3);
    EXPECT_EQ(prefs.getString(nasty), nasty);
    EXPECT_EQ(prefs.getInt("other"), 3);
    // The length is needed: without it the string would end at the NUL and be just "a". The last
    // check shows that the store doesn't cut the key there either.
    const std::string withNul("a\0b", 3);
    prefs.setInt(withNul, 5);
    EXPECT_EQ(prefs.getInt(withNul), 5);
    EXPECT_FALSE(prefs.hasKey("a"));
}

TEST(Prefs, AFileThatIsNoStoreIsRefusedAndLeftAlone) {
    TempDir dir;
    const std::string file = dir.file("notes.txt");
    const std::string content(4096, 'z');
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before open() looks at it.
    std::ofstream(file, std::ios::binary) << content;
    core::World world;
    auto& prefs = world.service<prefs::Prefs>();
    // Written before open(), to show below that a refused file doesn't cost the values already
    // held.
    prefs.setInt("kept", 1);
    auto r = prefs.open(file);
    ASSERT_FALSE(r.ok());
    EXPECT_NE(r.error().find(file), std::string::npos) << r.error();
    EXPECT_EQ(prefs.getInt("kept"), 1) << "the store in use stays in use";
    // Reads the file back whole and in binary, so a single changed or added byte would show.
    std::ifstream in(file, std::ios::binary);
    std::stringstream now;
    now << in.rdbuf();
    EXPECT_EQ(now.str(), content);
}

TEST(Prefs, AnUnopenablePathFailsWithItsName) {
    core::World world;
    auto& prefs = world.service<prefs::Prefs>();
    auto r = prefs.open("/nonexistent-folder-hm/prefs.db");
    ASSERT_FALSE(r.ok());
    EXPECT_NE(r.error().find("/nonexistent-folder-hm/prefs.db"), std::string::npos);
    // SQLite takes an empty name as a request for a temporary database, so an empty path has to be
    // turned down explicitly.
    EXPECT_FALSE(prefs.open("").ok());
}

TEST(Prefs, AFailedWriteIsLoggedAndKeepsTheOldValue) {
    TempDir dir;
    const std::string file = dir.file("prefs.db");
    core::World world;
    // Capturing starts before the failing write, so that its log line can be looked at afterwards.
    world.log().capture();
    auto& prefs = world.service<prefs::Prefs>();
    ASSERT_TRUE(prefs.open(file).ok());
    prefs.setInt("PrefMoney", 5);
    ASSERT_TRUE(prefs.lastError().empty());
    // Another program makes every write to the table fail (as a full disk would).
    sqlite3* raw = nullptr;
    // Inserts and updates each get a trigger, so the write fails whichever way the store replaces
    // a value. Triggers belong to the database file, so they stay in force after this connection
    // closes.
    ASSERT_EQ(sqlite3_open(file.c_str(), &raw), SQLITE_OK);
    ASSERT_EQ(
        sqlite3_exec(
            raw,
            "CREATE TRIGGER no_insert BEFORE INSERT ON prefs BEGIN SELECT RAISE(ABORT, 'disk full'); END;"
            "CREATE TRIGGER no_update BEFORE UPDATE ON prefs BEGIN SELECT RAISE(ABORT, 'disk full'); END;",
            nullptr, nullptr, nullptr),
        SQLITE_OK);
    sqlite3_close(raw);

    prefs.setInt("PrefMoney", 10);
    // The error must carry both SQLite's own message and the key that was being written.
    EXPECT_NE(prefs.lastError().find("disk full"), std::string::npos) << prefs.lastError();
    EXPECT_NE(prefs.lastError().find("PrefMoney"), std::string::npos) << prefs.lastError();
    ASSERT_FALSE(world.log().lines().empty());
    EXPECT_EQ(world.log().lines().back().level, core::LogLevel::Error);
    EXPECT_EQ(prefs.getInt("PrefMoney"), 5);
}

// ---- transactions ------------------------------------------------------------------------------

// A store on disk and a second connection to the same file, as another program would hold it.
struct TwoConnections {
    // The order of these members matters. They are built from top to bottom: the path needs the
    // folder, and the reference needs the World. They are destroyed in reverse, so the World goes
    // before its folder is removed.
    TempDir dir;
    std::string file = dir.file("prefs.db");
    core::World world;
    prefs::Prefs& prefs = world.service<prefs::Prefs>();
    TwoConnections() {
        world.log().capture();
        // EXPECT and not ASSERT, because ASSERT returns from the function, which a constructor
        // doesn't allow.
        EXPECT_TRUE(prefs.open(file).ok());
    }
    /// Runs SQL on its own connection to the file.
    void exec(const char* sql) {
        // Opens and closes within the call, so no lock of this connection is left to disturb the
        // store under test.
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open(file.c_str(), &raw), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(raw, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(raw);
        sqlite3_close(raw);
    }
    /// What a fresh connection (a restart) reads.
    template <class F> auto reopened(F read) {
        // The first World still has the file open here, so this one sees only what has been
        // committed. The result is returned by value and outlives the World it was read from.
        core::World other;
        auto& p = other.service<prefs::Prefs>();
        EXPECT_TRUE(p.open(file).ok());
        return read(p);
    }
};

TEST(PrefsTransaction, CommitsEveryWriteTogetherAndReadsItsOwnWrites) {
    TwoConnections t;
    t.prefs.setFloat("PrefMoney", 500.0f);
    int levelSeen = 0;
    float moneySeen = 0;
    // The body has run by the time transaction() returns, so the captured locals are filled in.
    // The level is missing and reads as 1, so 2 is written; the money goes from 500 to 200.
    auto done = t.prefs.transaction([&](prefs::Prefs::Batch& b) {
        EXPECT_TRUE(t.prefs.inTransaction());
        b.setInt("PrefHealthLevel", b.getInt("PrefHealthLevel", 1) + 1);
        b.setFloat("PrefMoney", b.getFloat("PrefMoney") - 300.0f);
        b.setString("MISSION_TYPE", "KILL_ALL");
        // This key was never written: deleting a missing key doesn't fail the batch.
        b.deleteKey("KILL_ALL");
        // Reads through the batch see its own writes before they are committed.
        levelSeen = b.getInt("PrefHealthLevel", 1);
        moneySeen = b.getFloat("PrefMoney");
    });
    ASSERT_TRUE(done.ok()) << done.error();
    EXPECT_FALSE(t.prefs.inTransaction());
    EXPECT_EQ(levelSeen, 2);
    EXPECT_EQ(moneySeen, 200.0f);
    // Repeats the reads on another connection, which shows that the values reached the file.
    t.reopened([](prefs::Prefs& p) {
        EXPECT_EQ(p.getInt("PrefHealthLevel", 1), 2);
        EXPECT_EQ(p.getFloat("PrefMoney"), 200.0f);
        EXPECT_EQ(p.getString("MISSION_TYPE"), "KILL_ALL");
        return 0;
    });
}

TEST(PrefsTransaction, AFailedWriteOrAnExceptionLeavesNothingOfTheBatch) {
    TwoConnections t;
    t.prefs.setFloat("PrefMoney", 5000.0f);
    // Another program makes writes of one key fail, as a full disk would fail the second write.
    t.exec("CREATE TRIGGER poison BEFORE INSERT ON prefs WHEN NEW.key = 'KILL_ALL' "
           "BEGIN SELECT RAISE(ABORT, 'disk full'); END;");
    bool ranAfterFailure = false;
    auto failed = t.prefs.transaction([&](prefs::Prefs::Batch& b) {
        // This write would bring the money to 0. It succeeds by itself and has to be undone
        // because the next one fails.
        b.setFloat("PrefMoney", b.getFloat("PrefMoney") - 5000.0f);
        b.setInt("KILL_ALL", 1);
        // A failed write marks the batch but doesn't leave the body; the code after it still runs,
        // as ranAfterFailure shows.
        EXPECT_TRUE(b.failed());
        b.setInt("PrefHealthLevel", 2); // skipped: the batch has failed
        ranAfterFailure = true;
    });
    ASSERT_FALSE(failed.ok());
    EXPECT_NE(failed.error().find("disk full"), std::string::npos) << failed.error();
    EXPECT_TRUE(ranAfterFailure);
    EXPECT_EQ(t.prefs.getFloat("PrefMoney"), 5000.0f);
    EXPECT_FALSE(t.prefs.hasKey("PrefHealthLevel"));
    EXPECT_FALSE(t.prefs.hasKey("KILL_ALL"));

    // The exception passes through transaction() to the caller, after the write of 1 has been
    // taken back.
    EXPECT_THROW(t.prefs.transaction([&](prefs::Prefs::Batch& b) {
        b.setFloat("PrefMoney", 1.0f);
        throw std::runtime_error("body gave up");
    }),
                 std::runtime_error);
    // Were the flag still set after the throw, the next transaction would be refused as nested.
    EXPECT_FALSE(t.prefs.inTransaction());
    EXPECT_EQ(t.prefs.getFloat("PrefMoney"), 5000.0f);
    EXPECT_EQ(t.reopened([](prefs::Prefs& p) { return p.getFloat("PrefMoney"); }), 5000.0f);

    // The store goes on working after both.
    ASSERT_TRUE(t.prefs.transaction([](prefs::Prefs::Batch& b) { b.setInt("PrefHealthLevel", 3); }).ok());
    EXPECT_EQ(t.prefs.getInt("PrefHealthLevel"), 3);
}

TEST(PrefsTransaction, DoesNotNest) {
    TwoConnections t;
    auto ok = t.prefs.transaction([&](prefs::Prefs::Batch& b) {
        b.setInt("outer", 1);
        // The inner call comes back with an error and its write doesn't stay, while the outer
        // batch is unharmed and commits.
        auto inner = t.prefs.transaction([](prefs::Prefs::Batch& i) { i.setInt("inner", 1); });
        EXPECT_FALSE(inner.ok());
    });
    ASSERT_TRUE(ok.ok()) << ok.error();
    EXPECT_EQ(t.prefs.getInt("outer"), 1);
    EXPECT_FALSE(t.prefs.hasKey("inner"));

    // The refusal leaves nothing behind that would block a later transaction.
    EXPECT_TRUE(t.prefs.transaction([](prefs::Prefs::Batch& b) { b.setInt("after", 1); }).ok());
}

// ---- the prefs tool ---------------------------------------------------------------------------

struct CommandCase {
    const char* name;
    std::vector<std::vector<std::string>> before; // commands run first (each must succeed)
    std::vector<std::string> args;
    // 0 is success, 1 a key that doesn't exist, and 2 a command that was refused for its form or
    // its values.
    int code;
    const char* out;
    // Looked for anywhere in the error text. An empty string is found in any text, so rows with ""
    // don't check the error output.
    const char* errContains;
};

// A leading "prefs" word is optional, as the float row shows. In a dump, entries are sorted by key
// and take one line each: a space in a key becomes \x20 and a line break in a value becomes \n, so
// "c d" prints as c\x20d. 2147483648 is one above the largest 32-bit int, and 1e99 is beyond the
// range of a float.
const CommandCase kCommandCases[] = {
    {"get int", {{"set", "GDPR", "int", "-1"}}, {"get", "GDPR"}, 0, "-1\n", ""},
    {"get float", {{"set", "Speed", "float", "3.5"}}, {"prefs", "get", "Speed"}, 0, "3.5\n", ""},
    {"get string",
     {{"set", "PrefLanguage", "string", "English"}},
     {"get", "PrefLanguage"},
     0,
     "English\n",
     ""},
    {"get missing", {}, {"get", "Nope"}, 1, "", "no key \"Nope\""},
    {"dump sorted with types",
     {{"set", "b", "float", "0.1"}, {"set", "a", "int", "7"}, {"set", "c d", "string", "two words\nline"}},
     {"dump"},
     0,
     "a int 7\nb float 0.1\nc\\x20d string two words\\nline\n",
     ""},
    {"clear", {{"set", "a", "int", "1"}}, {"clear"}, 0, "", ""},
    {"int out of range", {}, {"set", "a", "int", "2147483648"}, 2, "", "not a 32-bit integer"},
    {"int with junk", {}, {"set", "a", "int", "12abc"}, 2, "", "not a 32-bit integer"},
    {"float not finite", {}, {"set", "a", "float", "inf"}, 2, "", "not a finite float"},
    {"float overflow", {}, {"set", "a", "float", "1e99"}, 2, "", "not a finite float"},
    {"unknown type", {}, {"set", "a", "bool", "1"}, 2, "", "unknown type \"bool\""},
    {"unknown action", {}, {"list"}, 2, "", "unknown action \"list\""},
    {"missing argument", {}, {"get"}, 2, "", "get takes 1 argument, got 0"},
    {"nothing", {}, {}, 2, "", "usage:"},
    {"help",
     {},
     {"--help"},
     0,
     "usage: prefs (get KEY | set KEY TYPE VALUE | dump | clear) [--prefs FILE]\n       TYPE is int, float "
     "or "
     "string\n",
     ""},
};

class PrefsCommandCases : public ::testing::TestWithParam<CommandCase> {};

TEST_P(PrefsCommandCases, Runs) {
    const CommandCase& c = GetParam();
    TempDir dir;
    const std::string file = dir.file("p.db");
    // A copy of each command, because the option naming the file is added to it and the table is
    // const.
    for (auto args : c.before) {
        args.push_back("--prefs");
        args.push_back(file);
        std::ostringstream o, e;
        ASSERT_EQ(prefs::runPrefsCommand(args, o, e), 0) << e.str();
    }
    auto args = c.args;
    // The row without arguments stays empty; adding the option would turn it into another case.
    if (!args.empty()) {
        args.push_back("--prefs");
        args.push_back(file);
    }
    std::ostringstream out, err;
    EXPECT_EQ(prefs::runPrefsCommand(args, out, err), c.code) << err.str();
    EXPECT_EQ(out.str(), c.out);
    EXPECT_NE(err.str().find(c.errContains), std::string::npos) << err.str();
    // Arguments must be checked before the store is opened, since opening would create the file.
    // Rows with earlier commands are left out because those have already made it.
    if (c.code == 2 && c.before.empty()) {
        EXPECT_FALSE(std::filesystem::exists(file)) << "a refused command creates no store";
    }
}

// The same replacement as for the read cases: "get int" becomes "get_int".
INSTANTIATE_TEST_SUITE_P(Tool, PrefsCommandCases, ::testing::ValuesIn(kCommandCases), [](const auto& info) {
    std::string n = info.param.name;
    for (char& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return n;
});

TEST(PrefsCommand, ClearLeavesAnEmptyStoreThatTheGameReads) {
    TempDir dir;
    const std::string file = dir.file("p.db");
    std::ostringstream o, e;
    ASSERT_EQ(prefs::runPrefsCommand({"set", "PrefMoney", "float", "200", "--prefs", file}, o, e), 0);
    core::World world;
    auto& prefs = world.service<prefs::Prefs>();
    ASSERT_TRUE(prefs.open(file).ok());
    EXPECT_EQ(prefs.getFloat("PrefMoney"), 200.0f) << "the tool and the game share one store";
    // The tool clears the file while the game's store still has it open, so the next read has to
    // go to the file to notice.
    ASSERT_EQ(prefs::runPrefsCommand({"clear", "--prefs", file}, o, e), 0);
    EXPECT_FALSE(prefs.hasKey("PrefMoney")) << "reads are never cached";
}

} // namespace
} // namespace hm
