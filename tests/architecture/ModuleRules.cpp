/*
 * Turns the module table of a markdown text into rules and checks include lines and CMake link
 * lines against them. parseModuleTable makes the rules; includeViolations finds the module at each
 * end of an include with moduleOf, while buildViolations finds the linked module by target name,
 * and both leave the verdict to allowed. Everything works on text and maps handed in by the
 * caller, without reading files. moduleOf returns a pointer into the caller's vector, so that
 * vector must stay alive and unchanged while the pointer is used. An empty result means no
 * violation was found.
 */
#include "tests/architecture/ModuleRules.hpp"

#include <regex>
#include <sstream>

namespace hm::test::architecture {

namespace {

std::string trim(const std::string& s) {
    const auto b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return {};
    const auto e = s.find_last_not_of(" \t");
    return s.substr(b, e - b + 1);
}

// Trims first, so padding outside the backticks does not matter. The size check keeps a single
// backtick from counting as both the opening and the closing one.
std::string unquote(std::string s) {
    s = trim(s);
    if (s.size() >= 2 && s.front() == '`' && s.back() == '`') return s.substr(1, s.size() - 2);
    return s;
}

// The slash after the folder name is required, so engine/render does not hold
// engine/renderer/A.hpp. A folder is not under itself, and the size comparison comes first so that
// the index is in range.
bool under(const std::string& path, const std::string& folder) {
    return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
           path[folder.size()] == '/';
}

// "hm::physics" -> "hm_physics", "hm::game_ads" -> "hm_game_ads"
std::string targetOfAlias(const std::string& alias) {
    // Drops the four characters of "hm::". The caller passes only matches of its alias pattern,
    // which are always longer than that.
    return "hm_" + alias.substr(4);
}

} // namespace

std::vector<ModuleRule> parseModuleTable(const std::string& markdown) {
    std::vector<ModuleRule> rules;
    std::istringstream in(markdown);
    std::string line;
    while (std::getline(in, line)) {
        // Only lines that open with a bar, a space and a backtick are rows, which leaves out the
        // heading and the dashed line.
        if (line.rfind("| `", 0) != 0) continue;
        std::vector<std::string> cells;
        std::string cell;
        // Dropping the leading bar makes the folder cell 0. getline adds no empty cell after a
        // closing bar, so "| `a` | `b` | c | — |" gives four cells and the last one is the list of
        // allowed modules.
        std::istringstream row(line.substr(1));
        while (std::getline(row, cell, '|'))
            cells.push_back(trim(cell));
        if (cells.size() < 4) continue;
        ModuleRule rule;
        rule.folder = unquote(cells[0]);
        rule.target = unquote(cells[1]);
        std::istringstream may(cells.back());
        std::string item;
        while (std::getline(may, item, ',')) {
            item = unquote(item);
            // A dash means the module may use no other module, so it leaves the list empty.
            if (!item.empty() && item != "—") rule.may.push_back(item);
        }
        rules.push_back(std::move(rule));
    }
    return rules;
}

// Only a strictly longer folder replaces the best so far, so of two rows with the same folder the
// first is kept.
const ModuleRule* moduleOf(const std::vector<ModuleRule>& rules, const std::string& path) {
    const ModuleRule* best = nullptr;
    for (const auto& r : rules)
        if (under(path, r.folder) && (!best || r.folder.size() > best->folder.size())) best = &r;
    return best;
}

bool allowed(const ModuleRule& from, const ModuleRule& to) {
    if (from.folder == to.folder) return true;
    // Only the module's own list is read. Permission is not passed on: if A may use B and B may
    // use C, A still needs C in its row.
    for (const auto& m : from.may) {
        if (m == to.folder) return true;
        if (m.size() > 2 && m.compare(m.size() - 2, 2, "/*") == 0 &&
            under(to.folder, m.substr(0, m.size() - 2)))
            return true;
    }
    return false;
}

std::vector<std::string> quotedIncludes(const std::string& source) {
    // The hash must be the first thing on the line after spaces, so an include behind // is
    // skipped, and so are includes in angle brackets. The pattern is static because compiling a
    // regex is slow.
    static const std::regex include(R"re(^\s*#\s*include\s*"([^"]+)")re");
    std::vector<std::string> out;
    std::istringstream in(source);
    std::string line;
    std::smatch m;
    while (std::getline(in, line))
        if (std::regex_search(line, m, include)) out.push_back(m[1]);
    return out;
}

std::vector<std::string> includeViolations(const std::vector<ModuleRule>& rules,
                                           const std::map<std::string, std::string>& files,
                                           const std::set<std::string>& exists) {
    std::vector<std::string> out;
    for (const auto& [path, text] : files) {
        const ModuleRule* from = moduleOf(rules, path);
        for (const auto& header : quotedIncludes(text)) {
            const std::string where = path + " includes " + header + ": ";
            // Existence is checked first, since a path that names no file can't be judged by
            // module. Each continue keeps one include to one report.
            if (!exists.count(header)) {
                out.push_back(where + "no such file (includes are written from the repository root)");
                continue;
            }
            if (header.rfind("tests/", 0) == 0 && path.rfind("tests/", 0) != 0 &&
                path.rfind("bench/", 0) != 0) {
                out.push_back(where + "only tests and benchmarks use the test helpers");
                continue;
            }
            const ModuleRule* to = moduleOf(rules, header);
            if (!from || !to) continue; // tests and benchmarks may use any module they link
            if (!allowed(*from, *to)) out.push_back(where + from->folder + " may not include " + to->folder);
        }
    }
    return out;
}

std::vector<std::string> buildViolations(const std::vector<ModuleRule>& rules,
                                         const std::map<std::string, std::string>& cmake) {
    static const std::regex alias(R"(hm::[a-z_]+)");
    std::vector<std::string> out;
    // Link lines name targets while the rules are about folders; this map leads from one to the
    // other. If two rows share a target, the later one wins.
    std::map<std::string, const ModuleRule*> byTarget;
    for (const auto& r : rules)
        byTarget[r.target] = &r;
    for (const auto& r : rules) {
        auto it = cmake.find(r.folder);
        if (it == cmake.end()) {
            out.push_back(r.folder + ": no CMakeLists.txt");
            continue;
        }
        const std::string& text = it->second;
        // The character after the name is part of the search, so that hm_render is not found in
        // add_library(hm_render_other.
        if (text.find("add_library(" + r.target + " ") == std::string::npos &&
            text.find("add_library(" + r.target + "\n") == std::string::npos &&
            text.find("add_executable(" + r.target + " ") == std::string::npos)
            out.push_back(r.folder + ": CMakeLists.txt does not define target " + r.target);
        // Only the link lines count: an alias line names the target itself.
        std::istringstream in(text);
        std::string line;
        // Carries the state across lines, because a link call may list its libraries over several
        // of them.
        bool linking = false;
        while (std::getline(in, line)) {
            if (line.find("target_link_libraries(") != std::string::npos) linking = true;
            if (!linking) continue;
            for (std::sregex_iterator m(line.begin(), line.end(), alias), end; m != end; ++m) {
                const std::string target = targetOfAlias(m->str());
                auto to = byTarget.find(target);
                if (to == byTarget.end()) {
                    out.push_back(r.folder + " links " + m->str() + ": no module has target " + target);
                } else if (!allowed(r, *to->second)) {
                    out.push_back(r.folder + " links " + m->str() + ": " + r.folder + " may not use " +
                                  to->second->folder);
                }
            }
            // Tested after the scan, so a call that opens and closes on one line is still read, as
            // are names on the closing line.
            if (line.find(')') != std::string::npos) linking = false;
        }
    }
    return out;
}

} // namespace hm::test::architecture
