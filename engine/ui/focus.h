#pragma once
// Menus without a pointer. A FocusScope marks a menu or a panel: while one is shown, the
// arrow keys or the d-pad move the focus between its buttons (to the nearest one that way),
// Enter or the gamepad's A clicks the focused button, and Escape or B clicks the scope's back
// button. The scope shown last wins, so a panel opened over a menu takes the keys until it
// closes. The focused button gets a ring while the keyboard or a gamepad was used last.
#include <optional>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/live.h"
#include "engine/core/math.h"

namespace bc {

class Button;
class World;

class FocusScope : public Component {
 public:
  Ref<Button> first;  // focused when the scope opens; empty: the top-left button
  Ref<Button> back;   // clicked by Escape or B; empty: those do nothing here

  void on_enable() override;
  void on_disable() override;
  void on_destroy() override;

  /// The shown scope that was enabled last in w, or null.
  [[nodiscard]] static FocusScope* current(const World& w);

 private:
  uint64_t opened_ = 0;
};

enum class FocusMove { Up, Down, Left, Right };

template <class T>
struct FocusCandidate {
  T* item;
  Vec2 centre;  // screen pixels, y down
};

/// The candidate nearest to `from` in direction `move`: only candidates on that side count,
/// and a sideways offset weighs twice a straight one. Null when none lies that way.
template <class T>
[[nodiscard]] T* next_focus(Vec2 from, FocusMove move, const std::vector<FocusCandidate<T>>& candidates) {
  T* best = nullptr;
  float best_cost = 0;
  for (const auto& c : candidates) {
    Vec2 d = c.centre - from;
    float along = 0, across = 0;
    switch (move) {
      case FocusMove::Up:
        along = -d.y, across = d.x;
        break;
      case FocusMove::Down:
        along = d.y, across = d.x;
        break;
      case FocusMove::Left:
        along = -d.x, across = d.y;
        break;
      case FocusMove::Right:
        along = d.x, across = d.y;
        break;
    }
    if (along <= 0.5f) continue;
    float cost = along + 2 * (across < 0 ? -across : across);
    if (!best || cost < best_cost) {
      best = c.item;
      best_cost = cost;
    }
  }
  return best;
}

}  // namespace bc
