#pragma once
// A bone sprite: shown grey when its bone breaks, then fades out over 51 frames.
#include "engine/core/component.h"

namespace bc {
class SpriteRenderer;
}

class StickManXuong : public bc::Component {
 public:
  bc::Ref<bc::SpriteRenderer> spriteThis;
  bool checkBone = false;
  float abc = 255;

  void awake() override;
  void update() override;

  /// Starts the fade unless one is running.
  void showBone();
  /// One frame of the fade.
  void alphatext();

 private:
  void paint(float alpha);
  float rimAlpha = 1;  // the outline's alpha as authored
};
