#pragma once
// The module rules of docs/ARCHITECTURE.md as data, and the checks that hold the tree to them:
// which folder is which module and target, and which modules a module's files may include and
// its target may link. Kept apart from the tests so a small in-memory tree can show that a
// broken rule is caught.

#include <map>
#include <set>
#include <string>
#include <vector>

namespace hm::test::architecture {

struct ModuleRule {
    std::string folder;           ///< "engine/physics", "game/ads", "app", "tools/hm-content"
    std::string target;           ///< "hm_physics"
    std::vector<std::string> may; ///< "engine/core", "engine/*", "game/foundation"
};

/// Rows of the module table: lines `| \`folder\` | \`target\` | ... | allowed |`.
std::vector<ModuleRule> parseModuleTable(const std::string& markdown);

/// The module a repository path belongs to: the rule with the longest folder that holds it,
/// or nullptr.
const ModuleRule* moduleOf(const std::vector<ModuleRule>& rules, const std::string& path);

/// True when `from` may include or link `to` (a module always may use itself).
bool allowed(const ModuleRule& from, const ModuleRule& to);

/// Quoted includes of a source text, in order.
std::vector<std::string> quotedIncludes(const std::string& source);

/// Every include that crosses a module boundary the table does not allow, or that names no
/// file of the tree, as "<file> includes <header>: <reason>". `files` maps repository paths of
/// the sources to check to their text; `exists` is every path the tree holds.
std::vector<std::string> includeViolations(const std::vector<ModuleRule>& rules,
                                           const std::map<std::string, std::string>& files,
                                           const std::set<std::string>& exists);

/// Every `hm::<name>` a module's CMakeLists.txt links that the table does not allow, and every
/// row whose target its folder's CMakeLists.txt does not define. `cmake` maps a module folder to
/// the text of its CMakeLists.txt.
std::vector<std::string> buildViolations(const std::vector<ModuleRule>& rules,
                                         const std::map<std::string, std::string>& cmake);

} // namespace hm::test::architecture
