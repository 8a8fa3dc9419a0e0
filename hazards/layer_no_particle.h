#pragma once
// Moves its object's renderer into the "video" drawing layer when it starts.
#include "engine/core/component.h"

class layer_no_particle : public bc::Component {
 public:
  void start() override;
};
