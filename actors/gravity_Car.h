#pragma once
// Makes the body it sits on weightless when it starts.
#include "engine/core/component.h"

namespace bc {
class Rigidbody;
}

class gravity_Car : public bc::Component {
 public:
  float gravityScale = 1;
  static inline float globalGravity = -9.81f;
  bc::Ref<bc::Rigidbody> m_rb;

  void start() override;
};
