#pragma once
// A pressable UI element. The press goes to the button whose object (or a child's graphic)
// is the topmost pointer target under the pointer; a click is a release over the same button.
// On a click, each entry of on_click calls a registered method by name with its integer
// argument on a component of its target object, in order, then the code listeners run.
// Type "GameObject" with method "set_active" shows (1) or hides (0) the target instead.
// While held, the target graphic is tinted pressed_color; when not interactable (itself or
// through a CanvasGroup), disabled_color.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/live.h"
#include "engine/ui/graphic.h"

namespace bc {

struct ButtonCall {
  Ref<GameObject> target;  // empty: the button's own object
  std::string type;        // component class; empty: the first component that has the method
  std::string method;
  int arg = 0;
};

class Button final : public Component {
 public:
  std::vector<ButtonCall> on_click;
  bool interactable = true;
  Ref<Graphic> target_graphic;  // empty: the graphic on this object
  Color normal_color = Color::white();
  Color pressed_color{200 / 255.0f, 200 / 255.0f, 200 / 255.0f, 1};
  Color disabled_color{200 / 255.0f, 200 / 255.0f, 200 / 255.0f, 0.5f};

  /// The pointer went down on this button and has not been released.
  [[nodiscard]] bool held() const { return held_; }
  [[nodiscard]] bool pressed_this_frame() const;
  [[nodiscard]] bool released_this_frame() const;

  void add_click_listener(std::function<void()> f) { click_listeners_.push_back(std::move(f)); }
  void add_down_listener(std::function<void()> f) { down_listeners_.push_back(std::move(f)); }
  void add_up_listener(std::function<void()> f) { up_listeners_.push_back(std::move(f)); }
  void remove_all_listeners();

  /// Runs the click as a release over the button would; nothing when not interactable.
  void click();

  // From the UI system's pointer dispatch.
  void pointer_down();
  void pointer_up();
  /// Interactable here and in every CanvasGroup above; set by each layout pass.
  [[nodiscard]] bool effectively_interactable() const { return interactable && group_interactable_; }
  void set_group_interactable(bool b) { group_interactable_ = b; }
  /// The graphic that shows the press.
  [[nodiscard]] Graphic* shown_graphic() const;
  void update_tint();

  void on_disable() override;

 private:
  void run_call(const ButtonCall& c);
  std::vector<std::function<void()>> click_listeners_, down_listeners_, up_listeners_;
  bool held_ = false;
  bool group_interactable_ = true;
  uint64_t down_frame_ = 0, up_frame_ = 0;
};

}  // namespace bc
