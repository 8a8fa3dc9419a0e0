#pragma once
// Timed input for headless runs and tests: a list of events, each due at a frame number or at
// a time on the frame clock, played through the same path as the player's own input.
//
// JSON: an array (or {"events": [...]}) of
//   {"frame": 12, "type": "pointer_down", "x": 960, "y": 540}
//   {"t": 1.5, "type": "pointer_up", "ui": "#Canvas/Play"}     (aimed at a UI element's centre)
//   {"frame": 20, "type": "key_down", "key": "space"}
//   {"frame": 30, "type": "scroll", "dy": -1}
//   {"t": 2.0, "type": "tap", "label": "BUY", "index": 0}   (press and release on a visible text)
//   {"frame": 40, "type": "pad_down", "button": "a"}                (any gamepad; names in pad_buttons.h)
// Lines: one event a line, "#" starts a comment:
//   frame=12 pointer_down x=960 y=540
//   t=1.5 pointer_up ui=#Canvas/Play
//   frame=20 key_down key=space
//   t=5 tap index=1 label=Hole Slice                       (label= takes the rest of the line)
//   frame=40 pad_down button=dpad_left
// Types: pointer_down, pointer_up, pointer_move, key_down, key_up, pad_down, pad_up, scroll, quit,
// and tap: a press at the centre of the index-th (0-based, in draw order) visible text that reads
// exactly the label (or at x/y or a ui path), released on the next frame. Frames count
// from 1 (the first frame run); t is unscaled seconds since start. pointer_up without a place
// lifts the pointer where it is.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/input_state.h"

namespace bc {

struct ScriptedEvent {
  std::optional<uint64_t> frame;
  std::optional<double> t;
  InputEvent::Type type = InputEvent::Type::PointerMove;
  std::optional<Vec2> position;  // screen pixels
  std::string ui;                // "#Path/To/Element" when aimed at a UI element
  Key key = Key::None;
  PadButton pad = PadButton::None;
  float scroll = 0;
  bool tap = false;   // a press now and a release on the next frame, at the same place
  std::string label;  // aimed at the visible text that reads exactly this
  int index = 0;      // which match of the label, in draw order
};

struct InputScript {
  std::vector<ScriptedEvent> events;  // in file order
};

/// Parses JSON or line text; on failure returns nullopt and sets error to a message naming
/// the source, the entry and what was expected.
[[nodiscard]] std::optional<InputScript> parse_input_script(std::string_view text, std::string_view source,
                                                            std::string* error);

/// Reads and parses a file; errors go to the log.
[[nodiscard]] std::optional<InputScript> load_input_script(const std::string& path);

}  // namespace bc
