// The tree against docs/ARCHITECTURE.md: every module folder has its row and target, every
// include and every link follows the allowed edges, and the checks themselves catch a broken
// rule in a small tree.

#include "tests/architecture/ModuleRules.hpp"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace fs = std::filesystem;
using namespace hm::test::architecture;

namespace {

// Repository paths in this test, from the table, the includes and the folder walk alike, are
// relative to this folder, so the result does not depend on the directory the test is run from.
const fs::path kRoot = HM_SOURCE_DIR;

// A file that cannot be opened gives an empty string rather than an error. For
// docs/ARCHITECTURE.md that means an empty rule list, which the size assertion in the first test
// turns into a failure.
std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string joinLines(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& l : lines)
        out += "  " + l + "\n";
    return out;
}

// A snapshot of the real tree in the form the checks in ModuleRules take: plain maps and sets
// keyed by repository path, so the checks never touch the disk themselves.
struct Tree {
    std::vector<ModuleRule> rules;
    std::map<std::string, std::string> sources; // repository path -> text
    std::set<std::string> files;                // every path under the source folders
    std::map<std::string, std::string> cmake;   // module folder -> CMakeLists.txt
    std::vector<std::string> moduleFolders;     // folders holding a CMakeLists.txt target

    // The tree is read on the first call and kept for the whole run, so the tests that use it
    // share one walk of the disk. It is const because a change made by one test would show in the
    // next.
    static const Tree& get() {
        static const Tree tree = load();
        return tree;
    }

    static Tree load() {
        Tree t;
        t.rules = parseModuleTable(readFile(kRoot / "docs/ARCHITECTURE.md"));
        // These folders must all exist: the iterator throws on a missing one, which fails the test
        // instead of quietly checking less.
        for (const char* top : {"engine", "game", "app", "tools", "tests", "bench"}) {
            for (const auto& e : fs::recursive_directory_iterator(kRoot / top)) {
                if (!e.is_regular_file()) continue;
                // generic_string writes forward slashes on every platform, which is what the table
                // and the include lines use. Native separators would make the lookups miss.
                const std::string rel = fs::relative(e.path(), kRoot).generic_string();
                // Files of every kind are recorded, not just sources, because an include is
                // checked against this set and may name a file with another extension.
                t.files.insert(rel);
                const auto ext = e.path().extension();
                if (ext == ".hpp" || ext == ".cpp") t.sources[rel] = readFile(e.path());
                if (e.path().filename() == "CMakeLists.txt") {
                    const std::string folder = fs::relative(e.path().parent_path(), kRoot).generic_string();
                    const std::string text = readFile(e.path());
                    // A folder counts as a module when it adds a library whose name starts with
                    // hm_, or, under tools/ only, when it adds an executable. A row whose folder
                    // is filtered out here would be reported by buildViolations as having no
                    // CMakeLists.txt.
                    if (text.find("add_library(hm_") != std::string::npos ||
                        (folder.rfind("tools/", 0) == 0 &&
                         text.find("add_executable(") != std::string::npos)) {
                        t.cmake[folder] = text;
                        t.moduleFolders.push_back(folder);
                    }
                }
            }
        }
        return t;
    }
};

} // namespace

TEST(Architecture, EveryModuleFolderHasItsRowAndEveryRowItsTarget) {
    const Tree& tree = Tree::get();
    // Without rules there are no modules to compare, so the edge checks would have nothing to
    // object to. The assertion stops the test before an empty table can pass.
    ASSERT_GT(tree.rules.size(), 0u) << "no module table found in docs/ARCHITECTURE.md";
    std::vector<std::string> missing;
    // This is the direction from folder to row. The match is exact, so a nested folder with its
    // own target needs its own row even when its parent has one.
    for (const auto& folder : tree.moduleFolders) {
        bool found = false;
        for (const auto& r : tree.rules)
            found = found || r.folder == folder;
        if (!found) missing.push_back(folder + " builds a library but has no row in the module table");
    }
    EXPECT_TRUE(missing.empty()) << joinLines(missing);
    // The opposite direction, from row to target, together with the link edges.
    const auto build = buildViolations(tree.rules, tree.cmake);
    EXPECT_TRUE(build.empty()) << joinLines(build);
}

TEST(Architecture, IncludesFollowTheAllowedEdges) {
    const Tree& tree = Tree::get();
    const auto bad = includeViolations(tree.rules, tree.sources, tree.files);
    EXPECT_TRUE(bad.empty()) << joinLines(bad);
}

// The checks on a tree small enough to read: each broken rule is reported, with where it is.
TEST(ModuleRules, ReportsEachBrokenRuleWithItsPlace) {
    // engine/render/window sits inside engine/render as a module of its own, which makes the
    // longest-folder choice matter. The heading and the dashed line must not become rules, hence
    // five rules below.
    const std::string table = "| module | target | what | may include |\n|---|---|---|---|\n"
                              "| `engine/core` | `hm_core` | ground floor | — |\n"
                              "| `engine/physics` | `hm_physics` | physics | `engine/core` |\n"
                              "| `engine/render/window` | `hm_render_window` | window | `engine/*` |\n"
                              "| `engine/render` | `hm_render` | render | `engine/core` |\n"
                              "| `game/encounter` | `hm_game_encounter` | zombies | `engine/*` |\n";
    const auto rules = parseModuleTable(table);
    ASSERT_EQ(rules.size(), 5u);
    // Only headers are listed, since only the included path is looked up here. The including file
    // comes from the map passed to includeViolations and needs no entry.
    const std::set<std::string> exists = {"engine/core/World.hpp",          "engine/physics/Collider.hpp",
                                          "engine/render/Camera.hpp",       "engine/render/window/Gl.hpp",
                                          "game/encounter/ZombieLogic.hpp", "tests/engine/core/Spy.hpp"};
    struct Case {
        const char* file;
        const char* include;
        const char* reason; // "" = allowed
    };
    // Gl.hpp lies under both engine/render and engine/render/window. It must count as the window
    // module, otherwise Camera.cpp would be including its own module and the case would be
    // allowed.
    const Case cases[] = {
        {"engine/physics/Collider.cpp", "engine/core/World.hpp", ""},
        {"engine/physics/Collider.cpp", "engine/physics/Collider.hpp", ""},
        {"game/encounter/ZombieLogic.cpp", "engine/physics/Collider.hpp", ""},
        {"engine/render/window/Gl.cpp", "engine/physics/Collider.hpp", ""},
        {"engine/physics/Collider.cpp", "game/encounter/ZombieLogic.hpp",
         "engine/physics may not include game/encounter"},
        {"engine/core/World.cpp", "engine/physics/Collider.hpp",
         "engine/core may not include engine/physics"},
        {"engine/render/Camera.cpp", "engine/render/window/Gl.hpp",
         "engine/render may not include engine/render/window"},
        {"engine/core/World.cpp", "core/World.hpp", "no such file"},
        {"engine/core/World.cpp", "tests/engine/core/Spy.hpp", "only tests and benchmarks"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " -> " + c.include);
        const auto bad =
            includeViolations(rules, {{c.file, std::string("#include \"") + c.include + "\"\n"}}, exists);
        if (std::string(c.reason).empty()) {
            EXPECT_TRUE(bad.empty()) << joinLines(bad);
        } else {
            // Exactly one line is expected because includeViolations moves on to the next include
            // after its first complaint.
            ASSERT_EQ(bad.size(), 1u);
            EXPECT_NE(bad[0].find(c.reason), std::string::npos) << bad[0];
            // rfind with position 0 is a starts-with test: the report must open with the offending
            // file.
            EXPECT_EQ(bad[0].rfind(c.file, 0), 0u) << bad[0];
        }
    }

    // Three mistakes are planted: physics links the game module on the second line of its call,
    // render defines hm_render_other instead of hm_render, and the encounter module links a name
    // no row has. The alias line in engine/core must not be taken for a link.
    const std::map<std::string, std::string> cmake = {
        {"engine/core", "add_library(hm_core World.cpp)\nadd_library(hm::core ALIAS hm_core)\n"},
        {"engine/physics",
         "add_library(hm_physics Collider.cpp)\ntarget_link_libraries(hm_physics PUBLIC hm::core\n"
         "  hm::game_encounter)\n"},
        {"engine/render/window", "add_library(hm_render_window Gl.cpp)\n"},
        {"engine/render", "add_library(hm_render_other Camera.cpp)\n"},
        {"game/encounter",
         "add_library(hm_game_encounter Z.cpp)\ntarget_link_libraries(hm_game_encounter hm::nope)\n"},
    };
    const auto build = buildViolations(rules, cmake);
    // The reports come in table order, not in the order of the cmake map, so the fixed indices
    // below depend on the row order in the table above.
    ASSERT_EQ(build.size(), 3u) << joinLines(build);
    EXPECT_NE(build[0].find("engine/physics links hm::game_encounter"), std::string::npos) << build[0];
    EXPECT_NE(build[1].find("does not define target hm_render"), std::string::npos) << build[1];
    EXPECT_NE(build[2].find("no module has target hm_nope"), std::string::npos) << build[2];
}
