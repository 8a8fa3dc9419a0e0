#pragma once
// The key or gamepad button of a control, shown beside it: this object's Text reads `key`
// while the keyboard was used last, `pad` while a gamepad was, and nothing while the pointer
// was (a mouse or a finger needs no hint).
#include <string>

#include "engine/core/component.h"

namespace bc {

class InputHint : public Component {
 public:
  std::string key;  // "SPACE"
  std::string pad;  // "A"

  void update() override;
};

}  // namespace bc
