// hollowmere: runs the game (headless by default, or in a window), and small maintenance
// commands. The command line is app/CommandLine.hpp; the run is app/Bootstrap.hpp.

#include "app/CommandLine.hpp"
#include "engine/prefs/PrefsCommand.hpp"

#include <cstdio>
#include <iostream>

int main(int argc, char** argv) {
    // "prefs" is a tool of its own with its own small grammar; hand it the rest of the line.
    if (argc >= 2 && std::string_view(argv[1]) == "prefs") {
        std::vector<std::string> args(argv + 2, argv + argc);
        return hm::prefs::runPrefsCommand(args, std::cout, std::cerr);
    }
    auto command = hm::bootstrap::parseCommandLine(argc, argv);
    if (const auto* exit = std::get_if<hm::bootstrap::Exit>(&command)) return exit->code;

    auto game = hm::bootstrap::makeGame(std::get<hm::bootstrap::RunOptions>(command));
    if (!game) {
        std::fprintf(stderr, "hollowmere: %s\n", game.error().c_str());
        return 1;
    }
    return (*game)->run();
}
