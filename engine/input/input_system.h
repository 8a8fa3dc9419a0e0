#pragma once
// Reads the window's events once a frame (first stage) into the InputState that Input's
// queries read. Mouse and touch both drive the one pointer: the left button, or the first
// finger down until it lifts. A scripted event is posted to the same event queue at its frame
// and read back like the player's own, so headless runs behave as a player. Gamepads are
// opened as they are plugged in and closed as they go; their buttons read as one pad.
// This is the only reader of the event queue.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/system.h"
#include "engine/input/input_script.h"
#include "engine/input/input_state.h"

namespace bc {

class InputSystem : public EngineSystem {
 public:
  /// gamepads: open SDL's gamepad support (a scan of the devices, about 2 ms); a headless run,
  /// which no one holds a pad to, passes false. Scripted gamepad events arrive either way.
  explicit InputSystem(bool gamepads = true);
  ~InputSystem() override;

  void frame_begin() override;
  [[nodiscard]] int order() const override { return -100; }

  [[nodiscard]] const InputState& state() const { return state_; }
  [[nodiscard]] bool quit_requested() const { return state_.quit_requested(); }

  /// Plays these events from now on; frames and times count from the World's start.
  void set_script(InputScript script);
  /// Loads a script file (JSON or lines); false with an error line when it cannot be used.
  bool load_script(const std::string& path);
  /// Every scripted event has been posted.
  [[nodiscard]] bool script_finished() const { return next_ >= script_.events.size(); }

  /// Finds the screen-pixel centre of the UI element at a "#Path"; set by the UI room.
  using UiLocator = std::function<std::optional<Vec2>(std::string_view path)>;
  void set_ui_locator(UiLocator locator) { ui_locator_ = std::move(locator); }
  /// Finds the screen-pixel centre of the index-th visible text reading exactly `label`.
  using LabelLocator = std::function<std::optional<Vec2>(std::string_view label, int index)>;
  void set_label_locator(LabelLocator locator) { label_locator_ = std::move(locator); }

  /// Screen size in pixels, used for finger positions of events that name no window.
  void set_screen_size(Vec2 pixels) { screen_size_ = pixels; }

  /// Posts an event to the queue; it is read at the next frame's first stage.
  static void post(const InputEvent& e);

 private:
  void post_due_script_events();
  void read_events();
  void open_pad(int device_index);
  void close_pad(int instance_id);

  InputState state_;
  InputScript script_;
  size_t next_ = 0;
  UiLocator ui_locator_;
  LabelLocator label_locator_;
  std::optional<Vec2> tap_release_;  // a scripted tap lifts here on the next frame
  Vec2 screen_size_{1920, 1080};
  std::optional<Vec2> last_posted_;  // where the script last put the pointer
  int64_t finger_ = -1;              // the finger that drives the pointer
  bool sdl_ok_ = false;
  bool pads_ok_ = false;
  std::map<int, void*> pads_;  // joystick instance id -> open controller
};

}  // namespace bc
