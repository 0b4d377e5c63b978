/*
 * Turns a text script into settings of the simulated ad network. Each line is cut into words and
 * read as an optional format, a setting and its arguments, which yield either an edit of a
 * format's behaviour or a one-shot load outcome. These are collected as one change per format and
 * run in line order once the last line has parsed, so an error returns before the network is
 * touched. The command-line argument takes the same path, with its two fixed words treated as
 * one-line scripts.
 */
#include "engine/ads/NetworkScript.hpp"

#include "engine/ads/AdsClient.hpp"

#include <charconv>
#include <cmath>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <vector>

namespace hm::ads {

namespace {

// The words of one script line, with its comment already cut off; split never yields an empty
// word.
struct Line {
    std::vector<std::string> words;
    // Joins with single spaces, so a run of blanks inside a message shrinks to one, even between
    // quotes.
    std::string rest(std::size_t from) const { // words from `from` on, as one message
        std::string out;
        for (std::size_t i = from; i < words.size(); ++i) {
            if (!out.empty()) out += ' ';
            out += words[i];
        }
        // Quotes go only as a pair. The size test keeps a message that is a single quote mark from
        // counting as both ends of one.
        if (out.size() >= 2 && out.front() == '"' && out.back() == '"') out = out.substr(1, out.size() - 2);
        return out;
    }
};

std::vector<std::string> split(std::string_view text) {
    std::vector<std::string> words;
    std::string word;
    for (char c : text) {
        // Carriage return counts as a blank, so a script with CRLF line ends reads the same as one
        // with LF.
        if (c == ' ' || c == '\t' || c == '\r') {
            if (!word.empty()) words.push_back(std::move(word));
            // A moved-from string has no guaranteed content, so it is emptied before the next word
            // is built in it.
            word.clear();
        } else {
            word += c;
        }
    }
    // The last word has no blank after it to push it.
    if (!word.empty()) words.push_back(std::move(word));
    return words;
}

// The whole word must be the number: "0.5s" fails because parsing stops at the s. from_chars also
// accepts "inf" and "nan", which the isfinite test turns away. `out` may already be written when
// this returns false, as with "-1", so callers must not use it then.
bool parseSeconds(const std::string& s, double& out) {
    const char* end = s.data() + s.size();
    auto [ptr, ec] = std::from_chars(s.data(), end, out);
    return ec == std::errc() && ptr == end && std::isfinite(out) && out >= 0.0;
}

// The comma expression assigns `out` and then returns true. An unknown word, including "On" with a
// capital, leaves `out` alone.
bool parseSwitch(const std::string& s, bool& out) {
    if (s == "on" || s == "yes" || s == "true") return out = true, true;
    if (s == "off" || s == "no" || s == "false") return out = false, true;
    return false;
}

// One parsed setting, applied later so that a bad line leaves the network untouched.
using Change = std::function<void(SimulatedAdNetwork&)>;

} // namespace

core::Result<void> applyNetworkScript(SimulatedAdNetwork& network, std::string_view text,
                                      std::string_view label) {
    std::vector<Change> changes;
    std::istringstream in{std::string(text)};
    std::string raw;
    int lineNo = 0;
    while (std::getline(in, raw)) {
        // Counted before blank and comment lines are skipped, so the number in an error matches
        // the line in the file, starting at 1.
        ++lineNo;
        // The cut comes before the split, so a # inside a quoted message starts a comment too.
        if (auto hash = raw.find('#'); hash != std::string::npos) raw.erase(hash);
        Line line{split(raw)};
        if (line.words.empty()) continue;
        auto bad = [&](const std::string& why) {
            return core::fail(std::string(label) + ":" + std::to_string(lineNo) + ": " + why);
        };

        // With no format word the line goes to all three formats and `at` stays 0, because the
        // first word is then the setting itself.
        std::vector<AdFormat> formats{AdFormat::Banner, AdFormat::Interstitial, AdFormat::Rewarded};
        std::size_t at = 0;
        const std::string& first = line.words[0];
        if (first == "banner")
            formats = {AdFormat::Banner}, at = 1;
        else if (first == "interstitial")
            formats = {AdFormat::Interstitial}, at = 1;
        else if (first == "rewarded")
            formats = {AdFormat::Rewarded}, at = 1;
        else if (first == "all")
            at = 1;
        // Reached only after a format word took the first place; blank lines were skipped above.
        if (at >= line.words.size()) return bad("missing a setting after \"" + first + "\"");

        const std::string setting = line.words[at];
        // Cannot wrap below zero, as `at` was just checked to be inside the words. For "rewarded
        // reward gems 10", `at` is 1 and args is 4 - 1 - 1 = 2, with arg(0) "gems" and arg(1)
        // "10".
        const std::size_t args = line.words.size() - at - 1;
        auto arg = [&](std::size_t i) -> const std::string& { return line.words[at + 1 + i]; };
        // A branch below that does not return an error sets exactly one of `edit` and `next`. The
        // loop over the formats relies on this when it dereferences `next`.
        std::function<void(AdBehaviour&)> edit;
        std::optional<LoadOutcome> next;

        if (setting == "fill" && args == 0) {
            edit = [](AdBehaviour& b) { b.fill = true; };
        } else if (setting == "nofill") {
            std::string message = args ? line.rest(at + 1) : "No fill";
            edit = [message](AdBehaviour& b) {
                b.fill = false;
                b.noFillMessage = message;
            };
        } else if (setting == "next" && args >= 1 && arg(0) == "fill" && args == 1) {
            next = LoadOutcome{true, {}};
        } else if (setting == "next" && args >= 1 && arg(0) == "nofill") {
            // A bare "next nofill" carries the text "No fill", which wins over a message set by an
            // earlier "nofill Offline" line for that one load.
            next = LoadOutcome{false, args > 1 ? line.rest(at + 2) : "No fill"};
        } else if ((setting == "latency" || setting == "show-duration") && args == 1) {
            double seconds = 0;
            if (!parseSeconds(arg(0), seconds))
                return bad("\"" + setting + "\" needs a number of seconds >= 0, not \"" + arg(0) + "\"");
            if (setting == "latency")
                edit = [seconds](AdBehaviour& b) { b.latency = seconds; };
            else
                edit = [seconds](AdBehaviour& b) { b.showDuration = seconds; };
        } else if (setting == "show" && args == 1 && arg(0) == "ok") {
            // Clears only the flag; the failure message stays stored, unused while shows succeed.
            edit = [](AdBehaviour& b) { b.showFails = false; };
        } else if (setting == "show" && args >= 1 && arg(0) == "fail") {
            std::string message = args > 1 ? line.rest(at + 2) : "The ad could not be shown";
            edit = [message](AdBehaviour& b) {
                b.showFails = true;
                b.showFailMessage = message;
            };
        } else if ((setting == "leave-app" || setting == "click" || setting == "reward-after-close") &&
                   args == 1) {
            bool on = false;
            if (!parseSwitch(arg(0), on))
                return bad("\"" + setting + "\" takes on or off, not \"" + arg(0) + "\"");
            if (setting == "leave-app")
                edit = [on](AdBehaviour& b) { b.leavesApplication = on; };
            else if (setting == "click")
                edit = [on](AdBehaviour& b) { b.clickBanner = on; };
            else
                edit = [on](AdBehaviour& b) { b.rewardAfterClose = on; };
        } else if (setting == "reward" && args == 1 && arg(0) == "none") {
            // Matches a single argument only: "reward none 5" falls to the next branch and grants
            // 5 of a type called "none".
            edit = [](AdBehaviour& b) { b.earnsReward = false; };
        } else if (setting == "reward" && args == 2) {
            double amount = 0;
            // The seconds parser serves here because an amount follows the same rule: finite and
            // not negative.
            if (!parseSeconds(arg(1), amount))
                return bad("\"reward\" needs an amount >= 0, not \"" + arg(1) + "\"");
            std::string type = arg(0);
            edit = [type, amount](AdBehaviour& b) {
                b.earnsReward = true;
                b.rewardType = type;
                b.rewardAmount = amount;
            };
        } else {
            // Catches unknown settings as well as known ones with the wrong number of arguments,
            // such as "fill now".
            return bad("cannot read \"" + line.rest(at) +
                       "\" (see the settings listed in NetworkScript.hpp)");
        }

        for (AdFormat f : formats) {
            if (edit) {
                // setBehaviour replaces the whole struct, so the current one is read when the
                // change runs, not while parsing. That way lines add up: "latency 0.5" followed by
                // "nofill" leaves both in force.
                changes.push_back([f, edit](SimulatedAdNetwork& n) {
                    AdBehaviour b = n.behaviour(f);
                    edit(b);
                    n.setBehaviour(f, b);
                });
            } else {
                changes.push_back(
                    [f, outcome = *next](SimulatedAdNetwork& n) { n.queueLoadOutcome(f, outcome); });
            }
        }
    }
    for (auto& c : changes)
        c(network);
    // An empty script, or one of comments only, also succeeds and changes nothing.
    return {};
}

// The two words are compared before the file system is tried, so a script file named "fill" has to
// be given as "./fill".
core::Result<void> configureSimulatedNetwork(AdsClient& client, std::string_view arg) {
    if (arg == "fill") return applyNetworkScript(client.network(), "fill", "--ads");
    if (arg == "nofill") return applyNetworkScript(client.network(), "nofill", "--ads");
    const std::string path(arg);
    std::ifstream in(path, std::ios::binary);
    if (!in) return core::fail("--ads: \"" + path + "\" is neither fill, nofill nor a readable script file");
    std::ostringstream text;
    text << in.rdbuf();
    return applyNetworkScript(client.network(), text.str(), path);
}

} // namespace hm::ads
