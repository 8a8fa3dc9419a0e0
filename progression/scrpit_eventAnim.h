#pragma once
// Relays an animation event of a payout panel to the map shop's video payout.
#include <vector>

#include "engine/core/component.h"

class controll_shopmap;

class scrpit_eventAnim : public bc::Component {
 public:
  bc::Ref<controll_shopmap> xxMap;
  /// Entry 1 non-zero: the event pays out through the map shop.
  std::vector<int> boolx;

  void awake() override;
  void checkevent();
};
