/*
 * Folds input events into the state that the game reads during a frame. The caller runs
 * begin_frame first, then apply for the events, then update_axes, which works from the keys held
 * by that point. Presses, releases, scroll and the pointer event list last one frame, while held
 * flags, the pointer position, the last device, the smoothed axes and the quit flag carry over.
 */
#include "engine/input/input_state.h"

#include <algorithm>
#include <cmath>

namespace bc {

// Held flags stay, since apply compares against them to find the next press or release.
void InputState::begin_frame() {
  pointer_pressed_ = pointer_released_ = false;
  pointer_events_.clear();
  pressed_.fill(false);
  released_.fill(false);
  pad_pressed_.fill(false);
  pad_released_.fill(false);
  scroll_ = 0;
}

// A press edge needs the button up before, and a release edge needs it down. A down and an up in
// one frame set both edges and leave held false, so a quick press is still seen.
void InputState::apply(const InputEvent& e) {
  using T = InputEvent::Type;
  switch (e.type) {
    case T::PointerDown:
      pointer_position_ = e.position;
      // A second down without an up (a lost release) still counts as one press.
      if (!pointer_held_) pointer_pressed_ = true;
      last_device_ = InputDevice::Pointer;
      pointer_held_ = true;
      pointer_events_.push_back({PointerEvent::Type::Down, e.position});
      break;
    case T::PointerUp:
      pointer_position_ = e.position;
      // An up with no down before it moves the pointer but gives no release and no event.
      if (pointer_held_) {
        pointer_released_ = true;
        pointer_events_.push_back({PointerEvent::Type::Up, e.position});
      }
      pointer_held_ = false;
      break;
    case T::PointerMove:
      pointer_position_ = e.position;
      pointer_events_.push_back({PointerEvent::Type::Move, e.position});
      break;
    case T::KeyDown: {
      auto i = static_cast<size_t>(e.key);
      // The value indexes a fixed array below, so one outside its range must stop here.
      if (e.key == Key::None || i >= held_.size()) break;
      if (!held_[i]) pressed_[i] = true;
      held_[i] = true;
      last_device_ = InputDevice::Keyboard;
      break;
    }
    case T::KeyUp: {
      auto i = static_cast<size_t>(e.key);
      if (e.key == Key::None || i >= held_.size()) break;
      if (held_[i]) released_[i] = true;
      held_[i] = false;
      break;
    }
    case T::PadDown: {
      auto i = static_cast<size_t>(e.pad);
      if (e.pad == PadButton::None || i >= pad_held_.size()) break;
      if (!pad_held_[i]) pad_pressed_[i] = true;
      pad_held_[i] = true;
      last_device_ = InputDevice::Gamepad;
      break;
    }
    case T::PadUp: {
      auto i = static_cast<size_t>(e.pad);
      if (e.pad == PadButton::None || i >= pad_held_.size()) break;
      if (pad_held_[i]) pad_released_[i] = true;
      pad_held_[i] = false;
      break;
    }
    case T::Scroll:
      // Adds up over the frame: two events of one notch read as 2.
      scroll_ += e.scroll;
      break;
    case T::Quit:
      // Nothing here clears it again, so a quit request lasts.
      quit_ = true;
      break;
  }
}

bool InputState::any_key_pressed() const {
  return std::any_of(pressed_.begin(), pressed_.end(), [](bool b) { return b; });
}

// Opposite keys cancel to 0, and an arrow held together with its letter still counts as 1.
float InputState::raw_horizontal() const {
  float pos = (key_held(Key::Right) || key_held(Key::D)) ? 1.0f : 0.0f;
  float neg = (key_held(Key::Left) || key_held(Key::A)) ? 1.0f : 0.0f;
  return pos - neg;
}

float InputState::raw_vertical() const {
  float pos = (key_held(Key::Up) || key_held(Key::W)) ? 1.0f : 0.0f;
  float neg = (key_held(Key::Down) || key_held(Key::S)) ? 1.0f : 0.0f;
  return pos - neg;
}

// Keys pull the value toward their direction at the sensitivity, release lets it fall back at
// the gravity; pressing the opposite way first snaps it to zero.
float InputState::smooth(float value, float target, float dt) {
  if (target == 0.0f) return mathf::move_towards(value, 0.0f, kAxisGravity * dt);
  // With value -0.6, target 1 and dt 0.1 the value snaps to 0 and then rises by 3 * 0.1 to 0.3,
  // instead of crawling back through -0.3.
  if (value * target < 0.0f) value = 0.0f;
  return mathf::move_towards(value, target, kAxisSensitivity * dt);
}

void InputState::update_axes(float dt) {
  horizontal_ = smooth(horizontal_, raw_horizontal(), dt);
  vertical_ = smooth(vertical_, raw_vertical(), dt);
}

float InputState::axis(std::string_view name) const {
  if (name == "Horizontal") return horizontal_;
  if (name == "Vertical") return vertical_;
  // Scroll is not smoothed, so axis and axis_raw agree on it: two notches read 0.2.
  if (name == "Mouse ScrollWheel") return scroll_ * kScrollPerNotch;
  return 0.0f;
}

float InputState::axis_raw(std::string_view name) const {
  if (name == "Horizontal") return raw_horizontal();
  if (name == "Vertical") return raw_vertical();
  if (name == "Mouse ScrollWheel") return scroll_ * kScrollPerNotch;
  return 0.0f;
}

}  // namespace bc
