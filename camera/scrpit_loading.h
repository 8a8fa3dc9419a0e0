#pragma once
// The play scene's loading overlay: the end of its animation calls okgame, which lifts it and
// sets the run camera's size.
#include "engine/core/component.h"

class scrpit_loading : public bc::Component {
 public:
  bc::Ref<bc::GameObject> obj;
  void okgame();
};
