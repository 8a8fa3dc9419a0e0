#pragma once
// The end-of-run countdown: its animation calls num3..num0; num0 ends the run.
#include "engine/core/component.h"

namespace bc {
class Text;
}

class txtendgame : public bc::Component {
 public:
  bc::Ref<bc::Text> objTxt;
  void num3();
  void num2();
  void num1();
  void num0();
};
