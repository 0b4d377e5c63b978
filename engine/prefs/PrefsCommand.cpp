/*
 * Runs one preferences action from command-line words: it separates the options, checks the action
 * and its arguments, opens the store and then reads or changes it. Bad usage is rejected before
 * the store is opened. Results go to `out` and complaints to `err`, with the exit code telling a
 * missing key from a usage or store error. Since the Prefs setters return nothing, the command
 * learns of a failed write from lastError() at the end.
 */
#include "engine/prefs/PrefsCommand.hpp"

#include "engine/core/World.hpp"
#include "engine/prefs/Prefs.hpp"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <ostream>

namespace hm::prefs {

namespace {

constexpr const char* kUsage = "usage: prefs (get KEY | set KEY TYPE VALUE | dump | clear) [--prefs FILE]\n"
                               "       TYPE is int, float or string";

// A dump line is split at its first two spaces, so spaces are escaped in keys but kept in values:
// key "my key" with value "a b" prints as my\x20key string a b. Doubling backslashes keeps a
// literal backslash followed by n distinct from an escaped newline.
std::string escape(const std::string& s, bool isKey) {
    std::string out;
    out.reserve(s.size());
    for (char c : s) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        case ' ':
            if (isKey)
                out += "\\x20";
            else
                out += c;
            break;
        default:
            out += c;
        }
    }
    return out;
}

// The whole text must be consumed, so "12x" fails because parsing stops at the x. "2147483648"
// fails as out of range, and leading blanks or a plus sign are not accepted.
bool parseInt(const std::string& text, int& out) {
    const char* end = text.data() + text.size();
    auto r = std::from_chars(text.data(), end, out);
    return r.ec == std::errc() && r.ptr == end && !text.empty();
}

bool parseFloat(const std::string& text, float& out) {
    if (text.empty()) return false;
    // strtof accepts leading blanks and hex; demand a plain decimal number that is finite.
    if (std::isspace(static_cast<unsigned char>(text.front()))) return false;
    // strtof sets errno on a range error but never clears it, so an old value would reject a good
    // number.
    errno = 0;
    char* end = nullptr;
    const float v = std::strtof(text.c_str(), &end);
    // The end check catches trailing characters as in "1.5x", ERANGE catches overflow such as
    // "1e39", and isfinite catches "inf" and "nan", which strtof accepts. `out` is written only on
    // success.
    if (end != text.c_str() + text.size() || errno == ERANGE || !std::isfinite(v)) return false;
    out = v;
    return true;
}

std::string formatFloat(float v) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

} // namespace

std::string defaultPrefsPath() {
    namespace fs = std::filesystem;
    // A variable set to an empty string counts as unset and falls through to the next choice.
    // Nothing is created here; runPrefsCommand() makes the folder.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return (fs::path(xdg) / "hollowmere" / "prefs.db").string();
    if (const char* home = std::getenv("HOME"); home && *home)
        return (fs::path(home) / ".local" / "share" / "hollowmere" / "prefs.db").string();
    return "prefs.db";
}

int runPrefsCommand(const std::vector<std::string>& argsIn, std::ostream& out, std::ostream& err) {
    std::vector<std::string> args;
    std::string file;
    bool fileGiven = false;
    for (std::size_t i = 0; i < argsIn.size(); ++i) {
        // Only the first word is dropped, so a key named "prefs" still works in "prefs get prefs".
        if (i == 0 && argsIn[i] == "prefs") continue;
        // Recognised at any position, so neither a key nor a value can be the word --prefs itself.
        // If it is repeated, the last file wins.
        if (argsIn[i] == "--prefs") {
            if (i + 1 >= argsIn.size()) {
                err << "prefs: --prefs needs a file\n" << kUsage << "\n";
                return 2;
            }
            file = argsIn[++i];
            fileGiven = true;
            continue;
        }
        args.push_back(argsIn[i]);
    }
    if (args.empty()) {
        err << kUsage << "\n";
        return 2;
    }
    const std::string& verb = args[0];
    if (verb == "--help" || verb == "-h" || verb == "help") {
        out << kUsage << "\n";
        return 0;
    }
    // The number of words expected including the action itself, so "get KEY" is 2 and "set KEY
    // TYPE VALUE" is 4. Zero marks an unknown action.
    const std::size_t wanted = verb == "get"                         ? 2
                               : verb == "set"                       ? 4
                               : (verb == "dump" || verb == "clear") ? 1
                                                                     : 0;
    if (wanted == 0) {
        err << "prefs: unknown action \"" << verb << "\"\n" << kUsage << "\n";
        return 2;
    }
    if (args.size() != wanted) {
        // The counts shown leave out the action: "get" alone reports that it takes 1 argument, got
        // 0.
        err << "prefs: " << verb << " takes " << (wanted - 1) << " argument" << (wanted == 2 ? "" : "s")
            << ", got " << (args.size() - 1) << "\n"
            << kUsage << "\n";
        return 2;
    }

    // Validate a set before touching the store, so a bad value never creates a file.
    int intValue = 0;
    float floatValue = 0.0f;
    // Int is the starting value, which is why the int branch below does not assign it.
    Prefs::Type setType = Prefs::Type::Int;
    if (verb == "set") {
        const std::string& type = args[2];
        const std::string& value = args[3];
        if (type == "int") {
            if (!parseInt(value, intValue)) {
                err << "prefs: \"" << value << "\" is not a 32-bit integer\n";
                return 2;
            }
        } else if (type == "float") {
            setType = Prefs::Type::Float;
            if (!parseFloat(value, floatValue)) {
                err << "prefs: \"" << value << "\" is not a finite float\n";
                return 2;
            }
        } else if (type == "string") {
            setType = Prefs::Type::String;
        } else {
            err << "prefs: unknown type \"" << type << "\" (int, float or string)\n";
            return 2;
        }
    }

    // Only the default location gets its folders created; SQLite creates a missing file but not a
    // missing folder. The error code is ignored because open() then fails and gives the reason.
    if (!fileGiven) {
        file = defaultPrefsPath();
        std::error_code ec;
        const auto dir = std::filesystem::path(file).parent_path();
        if (!dir.empty()) std::filesystem::create_directories(dir, ec);
    }
    core::World world;
    auto& prefs = world.service<Prefs>();
    // Stopping here matters: after a failed open the service still has its empty store in memory,
    // and the action would appear to run against that.
    if (auto r = prefs.open(file); !r) {
        err << r.error() << "\n";
        return 2;
    }

    if (verb == "get") {
        // The type is looked up first because a getter's default cannot be told from a stored
        // value. It also picks the getter that matches what is stored.
        Prefs::Type t;
        if (!prefs.typeOf(args[1], t)) {
            err << "prefs: no key \"" << args[1] << "\"\n";
            return 1;
        }
        switch (t) {
        case Prefs::Type::Int:
            out << prefs.getInt(args[1]) << "\n";
            break;
        case Prefs::Type::Float:
            out << formatFloat(prefs.getFloat(args[1])) << "\n";
            break;
        case Prefs::Type::String:
            // Printed raw, without the escaping that dump applies, so a value with newlines spans
            // several lines.
            out << prefs.getString(args[1]) << "\n";
            break;
        }
        return 0;
    }
    if (verb == "set") {
        switch (setType) {
        case Prefs::Type::Int:
            prefs.setInt(args[1], intValue);
            break;
        case Prefs::Type::Float:
            prefs.setFloat(args[1], floatValue);
            break;
        case Prefs::Type::String:
            prefs.setString(args[1], args[3]);
            break;
        }
    } else if (verb == "clear") {
        prefs.deleteAll();
    } else {
        for (const auto& e : prefs.entries())
            out << escape(e.key, true) << " " << prefsTypeName(e.type) << " " << escape(e.value, false)
                << "\n";
    }
    // Covers set and clear; dump writes nothing and leaves the string empty.
    if (!prefs.lastError().empty()) {
        err << prefs.lastError() << "\n";
        return 2;
    }
    return 0;
}

} // namespace hm::prefs
