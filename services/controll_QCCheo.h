#pragma once
// The cross-promotion panel of a scene: the promoted game's icon (tap: its store page), the
// banner, the start video once per launch and the play scene's video. Scenes may lay its
// parts out; when a scene gives none, the panel makes its own over the rest of the UI.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/live.h"
#include "engine/core/routine.h"

namespace bc {
class Image;
class VideoPlayer;
}  // namespace bc

class controll_QCCheo : public bc::Component {
 public:
  static inline bc::Ref<controll_QCCheo> instance;
  /// The start video has been handled in this launch.
  static inline bool clgtx = false;

  /// [0] the icon, [1] the banner.
  std::vector<bc::Ref<bc::Image>> showPelmar;
  bc::Ref<bc::GameObject> showvideo, showvideoEnd;
  bc::Ref<bc::VideoPlayer> appvideo, appvideoEnd;

  void awake() override;
  void start() override;

  void showiconBanner();
  void dcmmvideo();
  void showlink();

 private:
  void build_default_parts();
  bc::Routine panel_routine(float delay);
};

/// The icon's tap handler.
class Click_Pelmar : public bc::Component {
 public:
  void buttonIcon();
};

/// Keeps a set of promotion objects alive across scenes; the first one wins.
class Pelmar : public bc::Component {
 public:
  static inline bc::Ref<Pelmar> instance;
  std::vector<bc::Ref<bc::GameObject>> buttonViewQC;
  void awake() override;
};
