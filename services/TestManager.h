#pragma once
// The advert test panel for testers: show and hide the banner, ask for an interstitial and a
// rewarded video through the facade, and see what came back. Builds its own buttons when the
// scene gives none.
#include "engine/core/component.h"
#include "engine/core/live.h"

namespace bc {
class Button;
class Text;
class World;
}  // namespace bc

namespace ZelvatMobileAds {

class TestManager : public bc::Component {
 public:
  bc::Ref<bc::Button> _showbanner, _hidebanner, _inter, _reward;
  bc::Ref<bc::Text> mess;

  void start() override;

  /// Opens the panel over the current scene, or closes it when open (the debug key).
  static void toggle(bc::World& world);

 private:
  void build();
};

/// Logs a tap on its object.
class TestClick : public bc::Component {
 public:
  void on_pointer_tap() override;
};

}  // namespace ZelvatMobileAds
