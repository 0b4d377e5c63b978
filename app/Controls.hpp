#pragma once
// The controls of a window run, as `hollowmere --help` prints them and the README lists them (a
// test keeps the two the same).

#include <string_view>

namespace hm::bootstrap {

inline constexpr std::string_view kControls = R"(Controls (hollowmere run --window):
  W A S D or arrow keys    walk; hold Left Shift to run
  mouse                    look around (in the viewer: turn the head)
  left mouse button        shoot (hold for automatic fire); press the buttons on screen
  F                        flashlight on or off
  Space                    jump
  Return                   press the selected button
  Escape                   back (from a level to the menu)
  F2                       VR on or off: the phone into the viewer (two lens-corrected eyes
                           side by side) and out of it (one flat view)
  gamepad                  left stick walk (click it to run), right stick look, right trigger
                           shoot and press, A jump, B or Back back, Start press, right
                           shoulder flashlight, D-pad as the arrow keys
  touch, with the mouse    the left button is a finger: drag the on-screen joystick, tap the
                           on-screen buttons
  the window               the game pauses while it is in the background; closing it quits)";

} // namespace hm::bootstrap
