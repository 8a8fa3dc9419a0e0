#pragma once
// Hides other objects for as long as its own object is shown, and brings back those it hid when
// it goes: a panel that makes some controls meaningless (the pause button beside the end panel)
// takes them away while it stands.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"

class HideWhileShown : public bc::Component {
 public:
  std::vector<bc::Ref<bc::GameObject>> hide;

  void on_enable() override;
  void on_disable() override;

 private:
  std::vector<bc::Ref<bc::GameObject>> hidden_;  // those that were shown when this one came up
};
