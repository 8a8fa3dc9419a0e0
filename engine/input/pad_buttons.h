#pragma once
// Gamepad buttons, independent of SDL, in the standard controller layout (Xbox names: A at the
// bottom, B right, X left, Y top). Names: "a", "b", "x", "y", "back", "guide", "start",
// "left stick", "right stick", "left shoulder", "right shoulder", "dpad up", "dpad down",
// "dpad left", "dpad right"; lookups ignore case, spaces and underscores.
#include <cstdint>
#include <string_view>

namespace bc {

enum class PadButton : uint8_t {
  None,
  A,
  B,
  X,
  Y,
  Back,
  Guide,
  Start,
  LeftStick,
  RightStick,
  LeftShoulder,
  RightShoulder,
  DpadUp,
  DpadDown,
  DpadLeft,
  DpadRight,
  Count
};

inline constexpr int kPadButtonCount = static_cast<int>(PadButton::Count);

/// The button with that name, or PadButton::None.
[[nodiscard]] PadButton pad_button_from_name(std::string_view name);
/// The name ("a", "dpad left"); "none" for PadButton::None.
[[nodiscard]] std::string_view pad_button_name(PadButton b);

/// The device the player touched last: hints beside controls follow it.
enum class InputDevice : uint8_t { Pointer, Keyboard, Gamepad };

}  // namespace bc
