#pragma once
// Keyboard keys, independent of SDL. Names follow the reference engine's key names
// ("space", "escape", "f3", "up", "a", "1"); lookups ignore case, spaces and underscores,
// and also take the long forms ("UpArrow", "Alpha1", "Return").
#include <cstdint>
#include <string_view>

namespace bc {

enum class Key : uint8_t {
  None,
  A,
  B,
  C,
  D,
  E,
  F,
  G,
  H,
  I,
  J,
  K,
  L,
  M,
  N,
  O,
  P,
  Q,
  R,
  S,
  T,
  U,
  V,
  W,
  X,
  Y,
  Z,
  Num0,
  Num1,
  Num2,
  Num3,
  Num4,
  Num5,
  Num6,
  Num7,
  Num8,
  Num9,
  Space,
  Escape,
  Return,
  Tab,
  Backspace,
  Delete,
  Up,
  Down,
  Left,
  Right,
  LeftShift,
  RightShift,
  LeftCtrl,
  RightCtrl,
  LeftAlt,
  RightAlt,
  F1,
  F2,
  F3,
  F4,
  F5,
  F6,
  F7,
  F8,
  F9,
  F10,
  F11,
  F12,
  Count
};

inline constexpr int kKeyCount = static_cast<int>(Key::Count);

/// The key with that name, or Key::None.
[[nodiscard]] Key key_from_name(std::string_view name);
/// The short name ("space", "f3", "a", "1"); "none" for Key::None.
[[nodiscard]] std::string_view key_name(Key k);

}  // namespace bc
