#pragma once
// What the player is doing, built from input events one frame at a time: the pointer (left
// mouse button or the first finger), keys, the movement axes and the scroll wheel. Pure
// logic, no SDL: the input system feeds it, tests can too.
#include <array>
#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "engine/input/keys.h"
#include "engine/input/pad_buttons.h"

namespace bc {

struct InputEvent {
  enum class Type { PointerDown, PointerUp, PointerMove, KeyDown, KeyUp, Scroll, Quit, PadDown, PadUp };
  Type type = Type::PointerMove;
  Vec2 position;  // pointer events: screen pixels, origin top left, y down
  Key key = Key::None;
  float scroll = 0;                 // Scroll: wheel notches, positive away from the player
  PadButton pad = PadButton::None;  // PadDown, PadUp: a button of any connected gamepad
};

/// One pointer event of this frame, in the order it came (a down and an up can share a frame).
struct PointerEvent {
  enum class Type { Down, Up, Move };
  Type type;
  Vec2 position;
};

class InputState {
 public:
  /// Clears this frame's edges (pressed, released, scroll, pointer events).
  void begin_frame();
  void apply(const InputEvent& e);
  /// Moves the smoothed axes toward their keys' targets by dt seconds.
  void update_axes(float dt);

  [[nodiscard]] bool pointer_held() const { return pointer_held_; }
  [[nodiscard]] bool pointer_pressed() const { return pointer_pressed_; }
  [[nodiscard]] bool pointer_released() const { return pointer_released_; }
  [[nodiscard]] Vec2 pointer_position() const { return pointer_position_; }
  [[nodiscard]] const std::vector<PointerEvent>& pointer_events() const { return pointer_events_; }

  [[nodiscard]] bool key_held(Key k) const { return bit(held_, k); }
  [[nodiscard]] bool key_pressed(Key k) const { return bit(pressed_, k); }
  [[nodiscard]] bool key_released(Key k) const { return bit(released_, k); }
  [[nodiscard]] bool any_key_pressed() const;

  [[nodiscard]] bool pad_held(PadButton b) const { return pad_bit(pad_held_, b); }
  [[nodiscard]] bool pad_pressed(PadButton b) const { return pad_bit(pad_pressed_, b); }
  [[nodiscard]] bool pad_released(PadButton b) const { return pad_bit(pad_released_, b); }

  /// The device of the last press (pointer down, key down, gamepad button down); the pointer
  /// before anything was pressed.
  [[nodiscard]] InputDevice last_device() const { return last_device_; }

  /// "Horizontal", "Vertical" (smoothed: sensitivity 3, gravity 3, snap) and "Mouse ScrollWheel"
  /// (0.1 per notch this frame). Unknown names read 0.
  [[nodiscard]] float axis(std::string_view name) const;
  /// -1, 0 or 1 from the keys alone, no smoothing.
  [[nodiscard]] float axis_raw(std::string_view name) const;
  /// Wheel notches this frame.
  [[nodiscard]] float scroll_delta() const { return scroll_; }

  [[nodiscard]] bool quit_requested() const { return quit_; }

  static constexpr float kAxisSensitivity = 3.0f;
  static constexpr float kAxisGravity = 3.0f;
  static constexpr float kScrollPerNotch = 0.1f;

 private:
  using KeyBits = std::array<bool, kKeyCount>;
  static bool bit(const KeyBits& b, Key k) { return b[static_cast<size_t>(k)]; }
  using PadBits = std::array<bool, kPadButtonCount>;
  static bool pad_bit(const PadBits& b, PadButton p) { return b[static_cast<size_t>(p)]; }
  [[nodiscard]] float raw_horizontal() const;
  [[nodiscard]] float raw_vertical() const;
  static float smooth(float value, float target, float dt);

  bool pointer_held_ = false, pointer_pressed_ = false, pointer_released_ = false;
  Vec2 pointer_position_;
  std::vector<PointerEvent> pointer_events_;
  KeyBits held_{}, pressed_{}, released_{};
  PadBits pad_held_{}, pad_pressed_{}, pad_released_{};
  InputDevice last_device_ = InputDevice::Pointer;
  float horizontal_ = 0, vertical_ = 0, scroll_ = 0;
  bool quit_ = false;
};

}  // namespace bc
