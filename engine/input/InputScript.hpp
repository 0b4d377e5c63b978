#pragma once
// Input scripts: a headless run's player, one event per line, `TIME VERB ARGS…`, TIME in
// seconds of game time, `#` starts a comment, "double quotes" group words into one argument.
//
//   0.0  axis Vertical 1            hold an axis value until changed
//   1.5  key down Escape            key / button / mouse: down, up, tap
//   2.0  mouse 0 tap                (tap: down this frame, up the next)
//   2.5  gaze "Start Button"        handed to the verb's handler (gaze, click, call, look, dump)
//   3.0  look "Play Button"         look: three Euler angles, or the object to turn the head to
//   9.0  dump Player                writes where the object is (and the VR mode) to the log

#include "engine/core/Result.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace hm::input {

enum class ScriptVerb { Axis, Key, Button, Mouse, Gaze, Click, Call, Look, Dump };
enum class ScriptAction { None, Down, Up, Tap };

/// One parsed line.
struct ScriptEvent {
    /// Seconds of game time. [>= 0]
    double time = 0.0;
    /// 1-based line number in the script text.
    int line = 0;
    ScriptVerb verb = ScriptVerb::Axis;
    /// The verb as written, lower case ("click").
    std::string verbName;
    /// Axis, key or button name; mouse button index as text.
    std::string control;
    ScriptAction action = ScriptAction::None;
    /// Axis value.
    float value = 0.0f;
    /// Mouse button 0..2.
    int mouseButton = 0;
    /// The arguments after the verb, quotes removed (for gaze/click/call/look handlers).
    std::vector<std::string> args;
};

class InputScript {
public:
    /// Parses a script; the error names the line number and what was wrong with it.
    static core::Result<InputScript> parse(std::string_view text);
    /// Events sorted by time (stable: equal times keep their line order).
    const std::vector<ScriptEvent>& events() const { return events_; }

private:
    std::vector<ScriptEvent> events_;
};

} // namespace hm::input
