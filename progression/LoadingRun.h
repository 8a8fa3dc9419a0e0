#pragma once
// The loading scene's hand-over: loads the home scene (build index 1) in the background and
// lets it activate once loading has reached 90 %.
#include "engine/core/component.h"

namespace bc {
class AsyncLoad;
class Image;
class Text;
}  // namespace bc

class LoadingRun : public bc::Component {
 public:
  void start() override;
  /// For buttons: loads the scene with this build index the same way.
  void LoadLevel(int scene);
  bc::Routine LoadAsyncGame(int scene);

  /// How far the load has come, 0 to 1 (0.9 once it waits for activation).
  [[nodiscard]] float progress() const { return progress_; }

 private:
  float progress_ = 0;
};

/// The loading scene's progress display: fills a bar and writes the percentage from the
/// LoadingRun of the scene.
class loading_progress : public bc::Component {
 public:
  bc::Ref<LoadingRun> loader;
  bc::Ref<bc::Image> bar;
  bc::Ref<bc::Text> label;
  void update() override;
};
