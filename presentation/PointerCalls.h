#pragma once
// Named calls run when the pointer goes down on, or comes up from, the button on this object:
// the launch gauge is armed while its button is held.
#include <vector>

#include "engine/core/component.h"
#include "engine/ui/button.h"

class PointerCalls : public bc::Component {
 public:
  std::vector<bc::ButtonCall> on_down;
  std::vector<bc::ButtonCall> on_up;

  void start() override;

 private:
  void run(const bc::ButtonCall& c);
};
