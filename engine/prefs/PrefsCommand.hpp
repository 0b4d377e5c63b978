#pragma once
// The `hollowmere prefs` tool: read, write, list and clear the stored preferences of a device
// from the command line.
//
//     prefs get KEY [--prefs FILE]              prints the value
//     prefs set KEY TYPE VALUE [--prefs FILE]   TYPE is int, float or string
//     prefs dump [--prefs FILE]                 one "KEY TYPE VALUE" line per key, sorted by key
//     prefs clear [--prefs FILE]                removes every key
//     prefs --help                              prints the usage
//
// In dump output, backslash, newline, carriage return and tab are written as \\, \n, \r and \t
// (and a space inside a key as \x20) so that every entry stays on one line.

#include <iosfwd>
#include <string>
#include <vector>

namespace hm::prefs {

/// The prefs file used when no --prefs is given: $XDG_DATA_HOME/hollowmere/prefs.db, else
/// $HOME/.local/share/hollowmere/prefs.db, else "prefs.db" in the working folder.
std::string defaultPrefsPath();

/// Runs the prefs tool. `args` are the words after the program name; a leading "prefs" is
/// skipped. Returns the process exit code: 0 success, 1 key not found (get), 2 usage or store
/// error (the message goes to `err`).
int runPrefsCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

} // namespace hm::prefs
