/*
 * On each update, fills the Text on the same object according to the device used last, leaving it
 * empty for the pointer.
 */
#include "engine/ui/input_hint.h"

#include "engine/input/input.h"
#include "engine/ui/text.h"

namespace bc {

void InputHint::update() {
  Text* text = game_object().get_component<Text>();
  if (!text) return;
  switch (Input::last_device()) {
    case InputDevice::Keyboard:
      text->text = key;
      break;
    case InputDevice::Gamepad:
      text->text = pad;
      break;
    case InputDevice::Pointer:
      text->text.clear();
      break;
  }
}

}  // namespace bc
