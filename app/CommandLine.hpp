#pragma once
// The `hollowmere` command line: what a person types, checked before anything runs. Every
// mistake gets one line naming the option and what it takes, prefixed once with "hollowmere: ".
//
//   hollowmere [run] [options]          runs the game (see --help)
//   hollowmere prefs ACTION [...]       the stored preferences (engine/prefs/PrefsCommand.hpp)
//   hollowmere --version | --help
//
// To add an option: add it in addRunOptions() (CommandLine.cpp) bound to a RunOptions field; a
// value that is a number goes through one of the checked readers there.

#include "app/Bootstrap.hpp"

#include <string>
#include <variant>
#include <vector>

namespace hm::bootstrap {

/// What the command line asked for: run the game, or exit at once with this code after the
/// text has been printed (help, version, a mistake).
struct Exit {
    int code = 0;
};
using Command = std::variant<RunOptions, Exit>;

/// Reads argv. Help and version text go to standard output, mistakes to standard error.
Command parseCommandLine(int argc, char** argv);

} // namespace hm::bootstrap
