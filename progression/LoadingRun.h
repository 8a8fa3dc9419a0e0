#pragma once
// The loading scene's hand-over: loads the home scene (build index 1) in the background and
// lets it activate once loading has reached 90 %.
#include "engine/core/component.h"

class LoadingRun : public bc::Component {
 public:
  void start() override;
  /// For buttons: loads the scene with this build index the same way.
  void LoadLevel(int scene);
  bc::Routine LoadAsyncGame(int scene);
};
