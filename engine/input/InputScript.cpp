/*
 * Parses the text of an input script into a list of events ordered by time. Each line is split
 * into words, its verb and arguments are checked, and the time and line number are added last.
 * Key, axis and button names are checked against the tables behind Input, so a misspelt name fails
 * at parse time instead of silently doing nothing during play. The first bad line ends parsing
 * with an error that carries its number, and no partial script is returned.
 */
#include "engine/input/InputScript.hpp"

#include "engine/input/Input.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <optional>

namespace hm::input {

namespace {

// Keeps spaces, unlike controlName(), and is used for verbs and actions.
std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Splits a line into words; "double quotes" keep spaces, # outside quotes ends the line.
core::Result<std::vector<std::string>> tokenize(std::string_view line) {
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < line.size()) {
        char c = line[i];
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
            continue;
        }
        // A # ends the line even directly after a word, so "a#note" gives just "a". Inside quotes
        // it is ordinary text.
        if (c == '#') break;
        if (c == '"') {
            std::size_t end = line.find('"', i + 1);
            if (end == std::string_view::npos) return core::fail("unterminated quote");
            words.emplace_back(line.substr(i + 1, end - i - 1));
            i = end + 1;
            continue;
        }
        std::size_t start = i;
        // A quote also ends a bare word, so text that touches an opening quote becomes a word of
        // its own.
        while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i])) && line[i] != '#' &&
               line[i] != '"')
            ++i;
        words.emplace_back(line.substr(start, i - start));
    }
    return words;
}

std::optional<double> toNumber(const std::string& s) {
    double v = 0.0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // The whole word must be used up, so "1.5s" is refused rather than read as 1.5. The finite
    // test is needed because from_chars accepts "inf" and "nan", and a NaN time would break the
    // ordering that the final sort depends on.
    if (ec != std::errc() || p != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

std::optional<ScriptAction> toAction(const std::string& s) {
    std::string l = lower(s);
    if (l == "down") return ScriptAction::Down;
    if (l == "up") return ScriptAction::Up;
    if (l == "tap") return ScriptAction::Tap;
    return std::nullopt;
}

// Parses the words after TIME; the error says what is wrong (the caller adds the line).
core::Result<ScriptEvent> parseEvent(const std::vector<std::string>& w) {
    ScriptEvent e;
    // Needs at least two words, time and verb, which parse() checks before calling. Arguments keep
    // their case because they may be object names.
    e.verbName = lower(w[1]);
    e.args.assign(w.begin() + 2, w.end());
    const std::size_t n = e.args.size();
    auto want = [&](std::size_t count, const char* usage) -> core::Result<void> {
        if (n != count) return core::fail("'" + e.verbName + "' takes " + usage);
        return {};
    };
    const std::string& v = e.verbName;
    if (v == "axis") {
        e.verb = ScriptVerb::Axis;
        if (auto r = want(2, "an axis name and a value"); !r) return core::fail(r.error());
        e.control = e.args[0];
        if (!isKnownAxis(e.control))
            return core::fail("unknown axis '" + e.control +
                              "' (Horizontal, Vertical, Mouse X, Mouse Y, Mouse ScrollWheel)");
        auto value = toNumber(e.args[1]);
        if (!value) return core::fail("axis value '" + e.args[1] + "' is not a number");
        e.value = static_cast<float>(*value);
    } else if (v == "key" || v == "button") {
        e.verb = v == "key" ? ScriptVerb::Key : ScriptVerb::Button;
        // Both orders read naturally: "key down Escape" and "button Jump tap".
        if (auto r = want(2, "down, up or tap and a name"); !r) return core::fail(r.error());
        // The first word is tried as the action first, which matters because "up" and "down" are
        // also key names: "key down up" presses the Up key. With "key Escape tap" the first word
        // is no action, so the second is tried.
        if (auto a = toAction(e.args[0])) {
            e.action = *a;
            e.control = e.args[1];
        } else if (auto b = toAction(e.args[1])) {
            e.action = *b;
            e.control = e.args[0];
        } else {
            return core::fail("'" + v + "' needs down, up or tap, got '" + e.args[0] + "' '" + e.args[1] +
                              "'");
        }
        if (e.control.empty()) return core::fail("'" + v + "' has an empty name");
        if (e.verb == ScriptVerb::Key && !isKnownKey(e.control))
            return core::fail("unknown key '" + e.control + "'");
        if (e.verb == ScriptVerb::Button && !isKnownButton(e.control))
            return core::fail("unknown button '" + e.control +
                              "' (Jump, Fire1, Fire2, Fire3, Submit, Cancel)");
    } else if (v == "mouse") {
        e.verb = ScriptVerb::Mouse;
        if (auto r = want(2, "a button 0..2 and down, up or tap"); !r) return core::fail(r.error());
        auto b = toNumber(e.args[0]);
        // The word is read as a number, so "1.0" is accepted as button 1 while "1.5" and "3" are
        // refused.
        if (!b || *b != std::floor(*b) || *b < 0 || *b > 2)
            return core::fail("mouse button '" + e.args[0] + "' is not 0, 1 or 2");
        e.mouseButton = static_cast<int>(*b);
        e.control = e.args[0];
        auto a = toAction(e.args[1]);
        if (!a) return core::fail("mouse needs down, up or tap, got '" + e.args[1] + "'");
        e.action = *a;
    } else if (v == "gaze") {
        e.verb = ScriptVerb::Gaze;
        // The word "none" gets no special treatment here; it reaches the handler as the argument,
        // like an object name.
        if (auto r = want(1, "an object name or none"); !r) return core::fail(r.error());
    } else if (v == "click") {
        e.verb = ScriptVerb::Click;
        if (auto r = want(1, "an object name"); !r) return core::fail(r.error());
        if (e.args[0].empty()) return core::fail("'click' has an empty object name");
    } else if (v == "call") {
        e.verb = ScriptVerb::Call;
        if (n < 1 || n > 2) return core::fail("'call' takes \"Object/Type.method\" and at most one argument");
        const std::string& t = e.args[0];
        // The last dot starts the method and the last slash before it ends the object, so object
        // paths may contain slashes themselves. In "Menu/Door/Lock.open" the dot is at 14 and the
        // slash at 9, giving object "Menu/Door", type "Lock" and method "open". The tests below
        // refuse a target in which one of the three parts is empty.
        auto dot = t.rfind('.');
        auto slash = t.rfind('/', dot == std::string::npos ? std::string::npos : dot);
        if (dot == std::string::npos || slash == std::string::npos || slash == 0 || dot <= slash + 1 ||
            dot + 1 >= t.size())
            return core::fail("call target '" + t + "' is not Object/Type.method");
    } else if (v == "look") {
        e.verb = ScriptVerb::Look;
        // Three angles set the head pose; one name turns the head to that object.
        if (n == 1 && !e.args[0].empty()) return e;
        // A single argument has already been taken as an object name, even if it is a number. The
        // three angles are only checked here; the handler receives them as text in args.
        if (n != 3) return core::fail("'look' takes three Euler angles in degrees or an object name");
        for (const auto& a : e.args)
            if (!toNumber(a)) return core::fail("look angle '" + a + "' is not a number");
    } else if (v == "dump") {
        e.verb = ScriptVerb::Dump;
        if (auto r = want(1, "an object name"); !r) return core::fail(r.error());
        if (e.args[0].empty()) return core::fail("'dump' has an empty object name");
    } else {
        return core::fail("unknown verb '" + w[1] + "' (axis, key, button, mouse, gaze, click, call, look, dump)");
    }
    return e;
}

} // namespace

core::Result<InputScript> InputScript::parse(std::string_view text) {
    InputScript script;
    int lineNo = 0;
    std::size_t pos = 0;
    // The comparison includes the end of the text so that a last line without a newline is still
    // handled. Empty text passes through once as a blank line and gives a valid script without
    // events.
    while (pos <= text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        // Files with Windows line ends leave a carriage return on the line, which is removed here.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // Counted before blank and comment lines are skipped, so the numbers in messages match the
        // text as an editor shows it.
        ++lineNo;
        pos = end + 1;
        auto where = [&](const std::string& why) {
            return core::fail("input script line " + std::to_string(lineNo) + ": " + why);
        };

        auto words = tokenize(line);
        if (!words) return where(words.error());
        if (words->empty()) continue;
        auto t = toNumber((*words)[0]);
        if (!t) return where("time '" + (*words)[0] + "' is not a number");
        if (*t < 0) return where("time " + (*words)[0] + " is negative");
        if (words->size() < 2) return where("missing verb after the time");
        auto event = parseEvent(*words);
        if (!event) return where(event.error());
        // parseEvent() leaves time and line unset; the line is used later when a verb turns out to
        // have no handler.
        event->time = *t;
        event->line = lineNo;
        script.events_.push_back(std::move(event.value()));
    }
    // Lines may be written in any time order, but playback walks forward with a cursor and needs
    // them sorted. The sort must be stable so that events with equal times keep their order in the
    // text, such as a "down" followed by an "up" of the same key.
    std::stable_sort(script.events_.begin(), script.events_.end(),
                     [](const ScriptEvent& a, const ScriptEvent& b) { return a.time < b.time; });
    return script;
}

} // namespace hm::input
