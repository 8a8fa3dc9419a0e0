#pragma once
// What game code asks about input, from anywhere on the main thread. Reads the current World's
// InputSystem; without one every query reads "nothing pressed". Positions are screen pixels
// with the origin at the top left, y down.
#include <string_view>

#include "engine/core/math.h"
#include "engine/input/keys.h"
#include "engine/input/pad_buttons.h"

namespace bc {

class InputState;

class Input {
 public:
  // The pointer: left mouse button or the first finger.
  [[nodiscard]] static bool pointer_held();
  [[nodiscard]] static bool pointer_pressed();   // went down this frame
  [[nodiscard]] static bool pointer_released();  // went up this frame
  [[nodiscard]] static Vec2 pointer_position();

  [[nodiscard]] static bool key_held(Key k);
  [[nodiscard]] static bool key_pressed(Key k);
  [[nodiscard]] static bool key_released(Key k);
  /// By name ("space", "f3", "escape", "a", "1"); an unknown name logs an error once and reads false.
  [[nodiscard]] static bool key_held(std::string_view name);
  [[nodiscard]] static bool key_pressed(std::string_view name);
  [[nodiscard]] static bool key_released(std::string_view name);
  [[nodiscard]] static bool any_key_pressed();

  /// A button on any connected gamepad.
  [[nodiscard]] static bool pad_held(PadButton b);
  [[nodiscard]] static bool pad_pressed(PadButton b);
  [[nodiscard]] static bool pad_released(PadButton b);
  /// The device pressed last (pointer, keyboard or gamepad).
  [[nodiscard]] static InputDevice last_device();

  /// "Horizontal", "Vertical", "Mouse ScrollWheel".
  [[nodiscard]] static float axis(std::string_view name);
  [[nodiscard]] static float axis_raw(std::string_view name);

  /// The window was closed (or the platform ends the app).
  [[nodiscard]] static bool quit_requested();

  /// The current state, or null without an input system.
  [[nodiscard]] static const InputState* state();
};

}  // namespace bc
