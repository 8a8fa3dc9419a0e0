#pragma once
// A key and a gamepad button for the Button on this object, so a control works without a
// pointer: a press clicks it, or with `hold` presses it like a finger (down on press, up on
// release) for controls that act while held. Only while the button is shown and interactable,
// and not while a menu (a FocusScope) that does not hold it has the keys.
#include <string>

#include "engine/core/component.h"
#include "engine/input/keys.h"
#include "engine/input/pad_buttons.h"

namespace bc {

class KeyShortcut : public Component {
 public:
  std::string key;  // key name ("space", "left"); empty: none
  std::string pad;  // gamepad button name ("a", "dpad left"); empty: none
  bool hold = false;

  void start() override;
  void update() override;
  void on_disable() override;

 private:
  [[nodiscard]] bool allowed() const;
  void let_go();
  Key key_ = Key::None;
  PadButton pad_ = PadButton::None;
  bool holding_ = false;
};

}  // namespace bc
