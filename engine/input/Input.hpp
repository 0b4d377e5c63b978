#pragma once
// input: what the player is doing with the controls this frame. Axes ("Horizontal", "Vertical",
// "Mouse X", ...), virtual buttons ("Jump", "Fire1", ...), keys by name, mouse buttons 0-2 and
// touches, all sampled once per frame in the input phase, so "went down" / "held" / "went up"
// mean the same thing to every behaviour of that frame.
//
// Sources feed the service through the programmatic API (tests, the window layer's keyboard,
// mouse and gamepad) or through an input script (headless runs). A script's non-input verbs
// (gaze, click, call, look) are handed to handlers registered by name, so the UI and XR layers
// can act on them without this module knowing either.

#include "engine/core/Service.hpp"
#include "engine/input/InputScript.hpp"

#include <functional>
#include <glm/glm.hpp>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace hm::core {
class World;
} // namespace hm::core

namespace hm::input {}

namespace hm::input {

/// A handler for a script verb that is not input state; gets the parsed line.
using ScriptVerbHandler = std::function<void(const ScriptEvent&)>;

class Input : public core::Service {
public:
    static constexpr int kPhaseOrder = core::service_order::kInput;
    explicit Input(core::World& world);

    // ---- queries (state of the current frame) -------------------------------------------
    /// Value of a named axis; keys bound to "Horizontal"/"Vertical" (A/D, W/S, arrows) add in
    /// when the axis itself is 0. Unknown names read 0. [Range: usually -1..1]
    float getAxis(std::string_view name) const;
    /// Held this frame. Names match case-insensitively, spaces ignored ("Left Shift" = "LeftShift").
    bool getButton(std::string_view name) const;
    /// Went down this frame.
    bool getButtonDown(std::string_view name) const;
    /// Went up this frame.
    bool getButtonUp(std::string_view name) const;
    bool getKey(std::string_view name) const;
    bool getKeyDown(std::string_view name) const;
    bool getKeyUp(std::string_view name) const;
    /// Mouse button 0 (left; a touch counts as button 0), 1 (right) or 2 (middle).
    bool getMouseButton(int button) const;
    bool getMouseButtonDown(int button) const;
    bool getMouseButtonUp(int button) const;
    /// Fingers on the screen this frame. [>= 0]
    int touchCount() const { return touchesNow_; }
    /// Pointer position in screen pixels, origin bottom-left, y up.
    glm::vec2 mousePosition() const { return mouseNow_; }
    /// True once a pointer position was given (the event system hovers only then).
    bool pointerKnown() const { return pointerKnown_; }
    /// Whether the device has a gyroscope (settable; default false).
    bool gyroscopePresent() const { return gyroscope_; }
    void setGyroscopePresent(bool present) { gyroscope_ = present; }

    // ---- programmatic sources (take effect in the next input phase) --------------------
    /// Holds an axis at `value` until changed.
    void setAxis(std::string_view name, float value);
    void pressKey(std::string_view name);
    void releaseKey(std::string_view name);
    void pressButton(std::string_view name);
    void releaseButton(std::string_view name);
    /// Mouse button 0..2; other indices are ignored with a warning.
    void pressMouseButton(int button);
    void releaseMouseButton(int button);
    void setMousePosition(glm::vec2 screenPixels);
    /// A finger touches down (id is the finger, any int) / lifts.
    void beginTouch(int id, glm::vec2 screenPixels);
    void endTouch(int id);

    // ---- scripts ------------------------------------------------------------------------
    /// Plays `script` from now on: events whose time <= the frame's game time apply in that
    /// frame's input phase. Replaces any script playing.
    void playScript(InputScript script);
    /// True while some script events are still to come.
    bool scriptPending() const;
    /// Registers the handler of a non-input verb ("click", "call", "gaze", "look").
    void onScriptVerb(std::string verb, ScriptVerbHandler handler);

    // ---- Service ------------------------------------------------------------------------
    void sampleInput() override;

private:
    enum class Op { Press, Release };
    struct Change {
        std::string control; // "k:escape", "b:jump", "m:0", "t:<id>"
        Op op;
    };
    bool levelNow(const std::string& control) const { return now_.count(control) != 0; }
    bool levelPrev(const std::string& control) const { return prev_.count(control) != 0; }
    bool combinedButton(const std::set<std::string>& levels, int touches, const std::string& name) const;
    bool combinedMouse(const std::set<std::string>& levels, int touches, int button) const;
    void queue(std::string control, Op op);
    void applyScriptEvents();
    void applyScriptEvent(const ScriptEvent& e);

    core::World& world_;
    std::set<std::string> now_, prev_;
    std::vector<Change> queued_;
    std::map<std::string, float> axesNow_, axesQueued_;
    int touchesNow_ = 0, touchesPrev_ = 0;
    glm::vec2 mouseNow_{0.0f};
    std::optional<glm::vec2> mouseQueued_;
    bool pointerKnown_ = false;
    bool gyroscope_ = false;

    std::optional<InputScript> script_;
    std::size_t scriptCursor_ = 0;
    std::map<std::string, ScriptVerbHandler> verbHandlers_;
};

/// Normalised control name: lower case, spaces removed.
std::string controlName(std::string_view name);

// The names there are, for input scripts to check theirs against (matched as controlName does).
/// A key the keyboard, the window layer or a gamepad can press: letters, digits, F1..F15,
/// the named keys in both spellings ("Left Shift" as the window layer says it, "LeftShift"),
/// arrows ("Up", "UpArrow"), keypad keys ("Keypad 5"), "JoystickButton0".."JoystickButton19".
bool isKnownKey(std::string_view name);
/// The axes: "Horizontal", "Vertical", "Mouse X", "Mouse Y", "Mouse ScrollWheel".
bool isKnownAxis(std::string_view name);
/// The virtual buttons: "Jump", "Fire1", "Fire2", "Fire3", "Submit", "Cancel".
bool isKnownButton(std::string_view name);

} // namespace hm::input
