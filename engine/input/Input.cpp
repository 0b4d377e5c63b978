/*
 * Collects control changes as they are requested and turns them into one snapshot per frame.
 * Presses and releases, whether from direct calls or a script, become prefixed strings such as
 * "k:space" in a queue. sampleInput() first copies the current levels to the previous ones, then
 * lets due script events add to the queue, and finally applies the queue. The queries read those
 * two level sets and touch counts, so a change shows up after the next sampleInput(), not at the
 * call. Buttons and mouse buttons are worked out at query time from several controls, while keys
 * are looked up directly.
 */
#include "engine/input/Input.hpp"

#include "engine/core/World.hpp"

#include <algorithm>
#include <cctype>

namespace hm::input {

// "Left Shift" becomes "leftshift" and "Mouse X" becomes "mousex". The casts to unsigned char are
// needed because isspace and tolower are undefined for negative values, which a plain char can
// hold for non-ASCII bytes.
std::string controlName(std::string_view name) {
    std::string out;
    out.reserve(name.size());
    for (char c : name)
        if (!std::isspace(static_cast<unsigned char>(c)))
            out.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    return out;
}

namespace {

// Default virtual buttons: the keys and mouse buttons that also hold them.
struct ButtonBinding {
    // Names in this table must already be in controlName() form, because they are compared with
    // normalised names by plain equality.
    const char* button;
    // Null entries pad the row and are skipped when read. Two spellings of one key are separate
    // controls in the level sets, so a binding has to list both, as fire1 does.
    const char* keys[3];
    int mouse; // -1 = none
};
constexpr ButtonBinding kButtonBindings[] = {
    {"jump", {"space", nullptr, nullptr}, -1},          {"fire1", {"leftcontrol", "leftctrl", nullptr}, 0},
    {"fire2", {"leftalt", nullptr, nullptr}, 1},        {"fire3", {"leftcommand", nullptr, nullptr}, 2},
    {"submit", {"return", "enter", "keypadenter"}, -1}, {"cancel", {"escape", nullptr, nullptr}, -1},
};

// Keys that drive the two movement axes when the axis itself is not held.
struct AxisKeys {
    // Unlike the button table, all three key slots of a row must be filled: getAxis() builds a
    // string from each one without a null test.
    const char* axis;
    const char* positive[3];
    const char* negative[3];
};
// Both spellings of the arrows: "UpArrow" and the window layer's "Up".
constexpr AxisKeys kAxisKeys[] = {
    {"horizontal", {"d", "rightarrow", "right"}, {"a", "leftarrow", "left"}},
    {"vertical", {"w", "uparrow", "up"}, {"s", "downarrow", "down"}},
};

// Named keys, normalised. Both the window layer's names (SDL: "Left Shift", "Return", "Up") and
// the desktop-engine spellings scripts and code use ("LeftShift", "UpArrow", "LeftControl").
constexpr const char* kNamedKeys[] = {
    "space",
    "return",
    "enter",
    "escape",
    "tab",
    "backspace",
    "delete",
    "insert",
    "home",
    "end",
    "pageup",
    "pagedown",
    "up",
    "down",
    "left",
    "right",
    "uparrow",
    "downarrow",
    "leftarrow",
    "rightarrow",
    "leftshift",
    "rightshift",
    "leftctrl",
    "rightctrl",
    "leftcontrol",
    "rightcontrol",
    "leftalt",
    "rightalt",
    "leftcommand",
    "rightcommand",
    "leftgui",
    "rightgui",
    "leftwindows",
    "rightwindows",
    "capslock",
    "numlock",
    "scrolllock",
    "printscreen",
    "pause",
    "menu",
    "keypadenter",
    "keypadplus",
    "keypadminus",
    "keypadmultiply",
    "keypaddivide",
    "keypadperiod",
    "keypad+",
    "keypad-",
    "keypad*",
    "keypad/",
    "keypad.",
    "minus",
    "equals",
    "plus",
    "comma",
    "period",
    "slash",
    "backslash",
    "semicolon",
    "quote",
    "backquote",
    "leftbracket",
    "rightbracket",
    "-",
    "=",
    ",",
    ".",
    "/",
    "\\",
    ";",
    "'",
    "`",
    "[",
    "]",
};

// Matches a prefix followed by a one or two digit number in first..last. With prefix "f" and range
// 1..15, "f12" leaves "12", which gives 1 * 10 + 2 = 12 and passes, while "f16" is out of range
// and a bare "f" has no digits.
bool numberedKey(std::string_view n, std::string_view prefix, int first, int last) {
    if (n.size() <= prefix.size() || n.substr(0, prefix.size()) != prefix) return false;
    const std::string_view digits = n.substr(prefix.size());
    // Refusing leading zeros leaves one spelling per number, so "f5" is a key and "f05" is not.
    // The two-digit limit also keeps the sum below far from overflow.
    if (digits.size() > 2 || (digits.size() == 2 && digits[0] == '0')) return false;
    int v = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    return v >= first && v <= last;
}

// The prefixes keep the kinds of control apart within one set, so a key and a virtual button of
// the same name cannot hold each other down.
std::string keyControl(std::string_view name) {
    return "k:" + controlName(name);
}
std::string buttonControl(std::string_view name) {
    return "b:" + controlName(name);
}
std::string mouseControl(int button) {
    return "m:" + std::to_string(button);
}
std::string touchControl(int id) {
    return "t:" + std::to_string(id);
}

// Counts fingers by their "t:" prefix; distinct ids are distinct entries, so two fingers count as
// 2.
int countTouches(const std::set<std::string>& levels) {
    return static_cast<int>(std::count_if(levels.begin(), levels.end(),
                                          [](const std::string& s) { return s.rfind("t:", 0) == 0; }));
}

} // namespace

bool isKnownKey(std::string_view name) {
    const std::string n = controlName(name);
    // Letters and digits pass here. Single punctuation characters such as "[" fall through to the
    // table of named keys.
    if (n.size() == 1 && std::isalnum(static_cast<unsigned char>(n[0]))) return true;
    if (numberedKey(n, "f", 1, 15) || numberedKey(n, "keypad", 0, 9) ||
        numberedKey(n, "joystickbutton", 0, 19))
        return true;
    return std::find(std::begin(kNamedKeys), std::end(kNamedKeys), n) != std::end(kNamedKeys);
}

bool isKnownAxis(std::string_view name) {
    const std::string n = controlName(name);
    return n == "horizontal" || n == "vertical" || n == "mousex" || n == "mousey" || n == "mousescrollwheel";
}

// Reads the binding table, so a button added there is accepted here too. The script parser's error
// text lists the names separately and needs the same addition.
bool isKnownButton(std::string_view name) {
    const std::string n = controlName(name);
    return std::any_of(std::begin(kButtonBindings), std::end(kButtonBindings),
                       [&](const ButtonBinding& b) { return n == b.button; });
}

// The World is kept by reference and must outlive this object; it supplies the log and the game
// time for scripts.
Input::Input(core::World& world) : world_(world) {}

// ---- queries --------------------------------------------------------------------------------

bool Input::combinedButton(const std::set<std::string>& levels, int touches, const std::string& name) const {
    // The level set and touch count are parameters so that the same rule can judge both the
    // current and the previous frame. The name must already be normalised. "fire1", for example,
    // is held by its own "b:fire1" entry, by either spelling of left control, by mouse button 0 or
    // by a touch.
    if (levels.count("b:" + name)) return true;
    for (const auto& b : kButtonBindings) {
        if (name != b.button) continue;
        for (const char* k : b.keys)
            if (k && levels.count(std::string("k:") + k)) return true;
        if (b.mouse >= 0 && combinedMouse(levels, touches, b.mouse)) return true;
    }
    return false;
}

bool Input::combinedMouse(const std::set<std::string>& levels, int touches, int button) const {
    // A touch stands in for button 0 without putting "m:0" in the set, so the button stays held
    // until both the real button and the last finger are up.
    return levels.count(mouseControl(button)) || (button == 0 && touches > 0);
}

float Input::getAxis(std::string_view name) const {
    const std::string n = controlName(name);
    auto it = axesNow_.find(n);
    float value = it == axesNow_.end() ? 0.0f : it->second;
    // A non-zero axis value wins outright and keys are not added to it: at 0.5 with D held the
    // result is 0.5, and at 0 with D held it is 1.
    if (value != 0.0f) return value;
    for (const auto& a : kAxisKeys) {
        if (n != a.axis) continue;
        float v = 0.0f;
        for (const char* k : a.positive)
            if (levelNow(std::string("k:") + k)) {
                v += 1.0f;
                // Stopping at the first held key keeps each direction at one unit, so D and the
                // right arrow together give 1, not 2. Holding A and D gives 1 - 1 = 0.
                break;
            }
        for (const char* k : a.negative)
            if (levelNow(std::string("k:") + k)) {
                v -= 1.0f;
                break;
            }
        return v;
    }
    return 0.0f;
}

bool Input::getButton(std::string_view name) const {
    return combinedButton(now_, touchesNow_, controlName(name));
}
bool Input::getButtonDown(std::string_view name) const {
    const std::string n = controlName(name);
    // The edge is taken on the combined state, not on single controls. If Space already holds
    // "jump", pressing the button itself as well gives no second "down", and "up" comes when the
    // last source lets go.
    return combinedButton(now_, touchesNow_, n) && !combinedButton(prev_, touchesPrev_, n);
}
bool Input::getButtonUp(std::string_view name) const {
    const std::string n = controlName(name);
    return !combinedButton(now_, touchesNow_, n) && combinedButton(prev_, touchesPrev_, n);
}
bool Input::getKey(std::string_view name) const {
    return levelNow(keyControl(name));
}
bool Input::getKeyDown(std::string_view name) const {
    // Keys are compared by exact control string, without the bindings that buttons go through. An
    // unknown name is never reported as an error here.
    const std::string c = keyControl(name);
    return levelNow(c) && !levelPrev(c);
}
bool Input::getKeyUp(std::string_view name) const {
    const std::string c = keyControl(name);
    return !levelNow(c) && levelPrev(c);
}
bool Input::getMouseButton(int button) const {
    return combinedMouse(now_, touchesNow_, button);
}
bool Input::getMouseButtonDown(int button) const {
    return combinedMouse(now_, touchesNow_, button) && !combinedMouse(prev_, touchesPrev_, button);
}
bool Input::getMouseButtonUp(int button) const {
    return !combinedMouse(now_, touchesNow_, button) && combinedMouse(prev_, touchesPrev_, button);
}

// ---- programmatic sources ---------------------------------------------------------------------

void Input::queue(std::string control, Op op) {
    // Call order is kept, and sampleInput() relies on it to tell a press followed by a release
    // from the reverse.
    queued_.push_back({std::move(control), op});
}

void Input::setAxis(std::string_view name, float value) {
    // Several calls before the next input phase overwrite each other, so the last value counts.
    // Axes do not go through the change queue and are not spread over frames.
    axesQueued_[controlName(name)] = value;
}
void Input::pressKey(std::string_view name) {
    queue(keyControl(name), Op::Press);
}
void Input::releaseKey(std::string_view name) {
    queue(keyControl(name), Op::Release);
}
void Input::pressButton(std::string_view name) {
    queue(buttonControl(name), Op::Press);
}
void Input::releaseButton(std::string_view name) {
    queue(buttonControl(name), Op::Release);
}

void Input::pressMouseButton(int button) {
    // Scripts queue mouse changes directly and do not pass this check; their range is enforced
    // when the script is parsed.
    if (button < 0 || button > 2) {
        world_.log().warning("Input: mouse button " + std::to_string(button) + " ignored (0..2)");
        return;
    }
    queue(mouseControl(button), Op::Press);
}
void Input::releaseMouseButton(int button) {
    if (button < 0 || button > 2) {
        world_.log().warning("Input: mouse button " + std::to_string(button) + " ignored (0..2)");
        return;
    }
    queue(mouseControl(button), Op::Release);
}
void Input::setMousePosition(glm::vec2 screenPixels) {
    mouseQueued_ = screenPixels;
}
void Input::beginTouch(int id, glm::vec2 screenPixels) {
    // A touch also moves the pointer, so code that reads the mouse position finds the finger.
    // endTouch() leaves the position where it was.
    mouseQueued_ = screenPixels;
    queue(touchControl(id), Op::Press);
}
void Input::endTouch(int id) {
    queue(touchControl(id), Op::Release);
}

// ---- scripts ------------------------------------------------------------------------------------

void Input::playScript(InputScript script) {
    script_ = std::move(script);
    // Events of the new script that are already due all apply in the next pass over the script.
    // Changes queued earlier stay in the queue.
    scriptCursor_ = 0;
}

bool Input::scriptPending() const {
    // This can turn false while the last event is still taking effect: the release half of a
    // closing tap waits in the queue for one more frame.
    return script_ && scriptCursor_ < script_->events().size();
}

void Input::onScriptVerb(std::string verb, ScriptVerbHandler handler) {
    // The key has to match ScriptEvent::verbName, which the parser lower-cases. Registering a verb
    // again replaces its handler.
    verbHandlers_[controlName(verb)] = std::move(handler);
}

void Input::applyScriptEvent(const ScriptEvent& e) {
    auto pressRelease = [&](const std::string& control) {
        // For a tap the press must be queued before the release; sampleInput() then applies the
        // press in this frame and holds the release back for the next.
        if (e.action == ScriptAction::Down || e.action == ScriptAction::Tap) queue(control, Op::Press);
        if (e.action == ScriptAction::Up || e.action == ScriptAction::Tap) queue(control, Op::Release);
    };
    switch (e.verb) {
    case ScriptVerb::Axis:
        axesQueued_[controlName(e.control)] = e.value;
        break;
    case ScriptVerb::Key:
        pressRelease(keyControl(e.control));
        break;
    case ScriptVerb::Button:
        pressRelease(buttonControl(e.control));
        break;
    case ScriptVerb::Mouse:
        pressRelease(mouseControl(e.mouseButton));
        break;
    default: {
        // Verbs that are not input state end up here. Without a handler the event is logged and
        // dropped, and the script carries on with the next one.
        auto it = verbHandlers_.find(e.verbName);
        if (it == verbHandlers_.end()) {
            world_.log().warning("input script line " + std::to_string(e.line) + ": nothing handles '" +
                                 e.verbName + "'");
            return;
        }
        // The handler runs in the middle of sampling, when current and previous levels are still
        // equal, so "down" and "up" queries made from it are false. Changes it queues are
        // processed in this same frame.
        it->second(e);
    }
    }
}

void Input::applyScriptEvents() {
    if (!script_) return;
    // A small tolerance: game time is a sum of float frame times, so "1.5" may arrive as 1.4999999.
    const double now = world_.time().time + 1e-6;
    const auto& events = script_->events();
    // Events are sorted by time, so the loop can stop at the first one still to come. After a long
    // frame several apply at once: at time 1.5, events at 1.0 and 1.5 both run and one at 2.0
    // waits.
    while (scriptCursor_ < events.size() && events[scriptCursor_].time <= now) {
        // Copy: a handler may replace the script.
        ScriptEvent e = events[scriptCursor_++];
        // The cursor has already moved past this event. If a handler calls playScript(), the reset
        // to 0 therefore stands and the new script's first event is not skipped.
        applyScriptEvent(e);
        if (!script_) break;
    }
}

// ---- the input phase -------------------------------------------------------------------------------

void Input::sampleInput() {
    // The old levels must be saved before anything changes, or the edge queries would have nothing
    // to compare with. Script events come before the queue is drained so that they count in this
    // frame.
    prev_ = now_;
    touchesPrev_ = touchesNow_;
    applyScriptEvents();

    // Each control changes at most once per frame, so a press and a release queued in the same
    // frame (a tap) show as down in this frame and up in the next rather than cancelling out.
    std::set<std::string> changed;
    std::vector<Change> later;
    for (auto& c : queued_) {
        // Once a control has changed, its remaining changes wait in order. Press, release, press
        // of one key queued together show as down, up and down over three frames.
        if (changed.count(c.control)) {
            later.push_back(std::move(c));
            continue;
        }
        // A change that alters nothing, such as pressing a held key, is dropped and does not mark
        // the control as changed, so a release queued behind it still applies in this frame.
        bool held = now_.count(c.control) != 0;
        if (c.op == Op::Press && !held) {
            now_.insert(c.control);
            changed.insert(c.control);
        } else if (c.op == Op::Release && held) {
            now_.erase(c.control);
            changed.insert(c.control);
        }
    }
    // Deferred changes become the front of the queue, ahead of what is requested before the next
    // frame, so the order per control survives.
    queued_ = std::move(later);
    touchesNow_ = countTouches(now_);

    // Merging rather than replacing the map leaves axes that were not set this time at their
    // earlier value.
    for (auto& [name, value] : axesQueued_)
        axesNow_[name] = value;
    axesQueued_.clear();
    // Without a new position the old one stays. Once set, pointerKnown_ is not cleared again here.
    if (mouseQueued_) {
        mouseNow_ = *mouseQueued_;
        mouseQueued_.reset();
        pointerKnown_ = true;
    }
}

} // namespace hm::input
