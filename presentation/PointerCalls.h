#pragma once
// Named calls run when the pointer goes down on, or comes up from, the button on this object,
// and when a held pointer leaves it: the launch gauge is armed while its button is held and
// disarmed when the press is dragged off it.
#include <vector>

#include "engine/core/component.h"
#include "engine/ui/button.h"

class PointerCalls : public bc::Component {
 public:
  std::vector<bc::ButtonCall> on_down;
  std::vector<bc::ButtonCall> on_up;
  /// Once per press, when the held pointer goes outside the button.
  std::vector<bc::ButtonCall> on_exit;

  void start() override;
  void update() override;

 private:
  void run(const bc::ButtonCall& c);
  [[nodiscard]] bool pointer_over() const;
  bool exited_ = false;
};
