#pragma once
// An item slot of the map: a tap opens the item shop for this slot.
#include "engine/core/component.h"

class click_MainItem : public bc::Component {
 public:
  int intclick = 0;  // the slot's index

  void on_pointer_tap() override;
};
