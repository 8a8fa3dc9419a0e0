/*
 * Turns key and gamepad presses into clicks or held presses of the Button on the same object.
 * start() resolves the two names once, and update() then tests input against the resulting codes.
 * A press acts only when allowed() agrees and no shortcut has claimed the same key or button in
 * that world and frame. The claims sit in one table shared by the whole process.
 */
#include "engine/ui/key_shortcut.h"

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/ui/button.h"
#include "engine/ui/focus.h"

#include <array>

namespace bc {
namespace {
// One press acts once: a click that shows another control bound to the same key (a toggle
// between two panels) must not hand that control the same press in the same frame.
struct Stamp {
  const World* world = nullptr;
  uint64_t frame = 0;
  bool operator==(const Stamp&) const = default;
};
// Indexed by enum value; each entry keeps the world and frame of the last press acted on.
struct Consumed {
  std::array<Stamp, kKeyCount> key{};
  std::array<Stamp, kPadButtonCount> pad{};
};
Consumed& consumed() {
  static Consumed c;
  return c;
}
Stamp stamp(const World& w) { return {&w, w.frame_count()}; }
}  // namespace

void KeyShortcut::start() {
  key_ = key_from_name(key);
  pad_ = pad_button_from_name(pad);
  if (!key.empty() && key_ == Key::None)
    log::error("KeyShortcut on ", game_object().name, ": no key named \"", key, "\"");
  if (!pad.empty() && pad_ == PadButton::None)
    log::error("KeyShortcut on ", game_object().name, ": no gamepad button named \"", pad, "\"");
}

bool KeyShortcut::allowed() const {
  const Button* b = game_object().get_component<Button>();
  if (!b || !b->is_active_and_enabled() || !b->effectively_interactable()) return false;
  const FocusScope* scope = FocusScope::current(world());
  // With a scope current, the button must lie below it or be on the scope's own object.
  return !scope || transform().is_child_of(scope->transform()) || &scope->game_object() == &game_object();
}

void KeyShortcut::update() {
  const bool pressed =
      (key_ != Key::None && Input::key_pressed(key_)) || (pad_ != PadButton::None && Input::pad_pressed(pad_));
  const bool released =
      (key_ != Key::None && Input::key_released(key_)) || (pad_ != PadButton::None && Input::pad_released(pad_));
  // Tested before allowed(), so a held button is let go even if a menu has taken the keys since.
  if (holding_ && released) {
    let_go();
    return;
  }
  if (!pressed || holding_ || !allowed()) return;
  Consumed& c = consumed();
  const Stamp now = stamp(world());
  // When key and pad go down together, only the key's entry is claimed.
  if (key_ != Key::None && Input::key_pressed(key_)) {
    if (c.key[static_cast<size_t>(key_)] == now) return;
    c.key[static_cast<size_t>(key_)] = now;
  } else {
    if (c.pad[static_cast<size_t>(pad_)] == now) return;
    c.pad[static_cast<size_t>(pad_)] = now;
  }
  Button* b = game_object().get_component<Button>();
  if (hold) {
    // Set before pointer_down(), so that an on_disable() reached from that call still releases the
    // button.
    holding_ = true;
    b->pointer_down();
  } else {
    b->click();
  }
}

void KeyShortcut::let_go() {
  holding_ = false;
  if (Button* b = game_object().get_component<Button>()) b->pointer_up();
}

void KeyShortcut::on_disable() {
  // Disabling in mid-hold must not leave the button down.
  if (holding_) let_go();
}

}  // namespace bc
