#pragma once
// Escape (the phone's back key): closes the topmost open panel; with none open it opens the
// scene's fallback panel: the pause panel in a run (time stands still), the quit question on
// the home screen. Nothing happens while a blocker (the end panel) is up.
#include <vector>

#include "engine/core/component.h"

class menu_escape : public bc::Component {
 public:
  /// Panels Escape closes, later ones on top of earlier ones.
  std::vector<bc::Ref<bc::GameObject>> panels;
  bc::Ref<bc::GameObject> fallback;
  /// The fallback is a pause: opening it sets the time scale to 0, closing it back to 1.
  bool pauses = false;
  std::vector<bc::Ref<bc::GameObject>> blockers;

  void update() override;
  /// What one press of Escape does.
  void back();

 private:
  [[nodiscard]] bool panel_open() const;
};
