#pragma once
// A name for a scene object that is tapped rather than a UI control (a ring drawn as sprites
// with a collider): input scripts can aim a tap at it by that label, and the UI report lists
// it with the controls, at its place on screen.
#include <string>
#include <vector>

#include "engine/core/component.h"

namespace bc {

class World;

class TapLabel : public Component {
 public:
  std::string label;

  void on_enable() override;
  void on_disable() override;
  void on_destroy() override;

  /// The shown labelled objects of w, in the order they were enabled.
  [[nodiscard]] static std::vector<TapLabel*> shown(const World& w);
};

}  // namespace bc
