#pragma once
// The UI room's system. Each frame:
//   pointer events stage: lays the canvases out, then gives this frame's pointer events to
//     the UI: a press goes to the topmost graphic under the pointer that catches it (within
//     CanvasGroups that block raycasts) and from there to the nearest Button at or above it;
//     a release ends the press and clicks the button when still over it. Presses that no
//     button took stay for the scene-tap system (presses()).
//   drawing: lays out again and draws the canvases over the scene, then this frame's overlay
//     labels.
// Screen positions are pixels from the top left, y down, as the pointer's.
#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/live.h"
#include "engine/core/math.h"
#include "engine/core/system.h"
#include "engine/ui/ui_rect.h"

namespace bc {

class Button;
class Canvas;
class Graphic;
class InputSystem;
class RenderSystem;
class UiPainter;
class World;

/// An affine map from an object's own space (canvas units) to screen pixels.
struct ScreenMap {
  Vec2 origin, ex, ey;
  [[nodiscard]] Vec2 apply(Vec2 p) const { return origin + ex * p.x + ey * p.y; }
  /// The local point that lands on a screen point; none for a collapsed map (scale 0).
  [[nodiscard]] std::optional<Vec2> inverse(Vec2 q) const;
};

/// A press of this frame and whether a UI element took it.
struct UiPress {
  Vec2 position;
  bool taken = false;
};

class UISystem : public EngineSystem {
 public:
  UISystem();
  ~UISystem() override;

  void pointer_events() override;
  void render() override;
  [[nodiscard]] int order() const override { return 100; }  // draws after the scene

  // --- Screen ------------------------------------------------------------------------------
  /// Where the screen size in pixels comes from (the renderer); without one, set_screen_size.
  void set_screen_source(std::function<Vec2()> source) { screen_source_ = std::move(source); }
  void set_screen_size(Vec2 pixels) { screen_size_ = pixels; }
  [[nodiscard]] Vec2 screen_size() const;

  /// For camera canvases: the main camera's world point at the screen centre and its world
  /// units per pixel; none when there is no camera (the canvas then acts as an overlay).
  struct CameraView {
    Vec3 center;
    float units_per_pixel = 1;
  };
  void set_camera_source(std::function<std::optional<CameraView>()> source) { camera_source_ = std::move(source); }

  /// Lets input scripts aim at UI elements ("ui": "#Canvas/Panel/Play").
  void connect(InputSystem& input);

  // --- Queries -----------------------------------------------------------------------------
  /// Lays every canvas out now (the pointer and drawing stages do it themselves).
  void layout();
  /// Screen centre of the shown UI object at a path ("Canvas/Panel/Play"), laid out now.
  [[nodiscard]] std::optional<Vec2> locate(std::string_view path);
  /// Screen centre of the index-th shown text that reads exactly `label` (colour markup aside),
  /// laid out now: those a tap would reach first, then covered ones, each in draw order; none
  /// when fewer texts read it.
  [[nodiscard]] std::optional<Vec2> locate_label(std::string_view label, int index = 0);
  /// What a player sees, laid out now: {"texts": [{text, path, rect}], "controls": [{label,
  /// path, rect, interactable}]}, in draw order; rect is [x, y, width, height] in pixels.
  [[nodiscard]] nlohmann::json visible_report();
  /// Screen map and rectangle of a UI object after the last layout; none when not shown.
  struct Placement {
    ScreenMap map;
    LocalRect rect;
  };
  [[nodiscard]] std::optional<Placement> placement(const GameObject& o) const;
  /// The topmost graphic under a screen point that catches the pointer, after the last layout.
  [[nodiscard]] Graphic* raycast(Vec2 screen) const;
  /// Alpha a graphic is drawn with: its colour × tint × every CanvasGroup above; 0 when not shown.
  [[nodiscard]] float drawn_alpha(const Graphic& g) const;

  /// This frame's presses, in order, with whether the UI took each.
  [[nodiscard]] const std::vector<UiPress>& presses() const { return presses_; }
  /// A modal panel (an active UIBlocker) is up: no press reaches scene objects.
  [[nodiscard]] bool modal_active() const;
  /// The button the keys and the gamepad act on, in the current FocusScope; null without one.
  [[nodiscard]] Button* focused() const { return focused_.get(); }
  /// The focus ring shows (a focused button, and the keyboard or a gamepad was used last).
  [[nodiscard]] bool focus_ring_shown() const;
  /// While set (and alive), only this root canvas is laid out, drawn and pressed: a full-screen
  /// view over a scene whose own UI must stay as it is underneath. Null ends it.
  void set_solo_canvas(Canvas* c);
  [[nodiscard]] Canvas* solo_canvas() const;

  /// Draws through this renderer from now on: the canvases in its overlay pass (order 0, under
  /// the debug overlay), its screen size, its main camera for camera canvases, and the debug
  /// overlay's text. Without a renderer nothing is drawn (layout and pointer still work).
  void attach(RenderSystem& rs);

 private:
  struct Node {
    Ref<Graphic> graphic;
    ScreenMap map;
    LocalRect rect;
    float alpha = 1;     // product of the CanvasGroups above
    bool blocks = true;  // every CanvasGroup above blocks raycasts
    float pixels_per_unit = 1;
  };
  struct Walk {
    float alpha;
    bool interactable;
    bool blocks;
  };
  void lay_out_canvas(Canvas& c, Vec2 screen);
  /// The own maps (object space -> parent space) of the objects between one and its canvas,
  /// nearest first.
  struct MapChain {
    ScreenMap local;
    const MapChain* up;
  };
  /// Lays out o (its layout kinds already known, `above` the maps of its ancestors below the
  /// canvas) and its subtree.
  void walk(GameObject& o, unsigned kinds, const MapChain* above, const LocalRect& rect, Walk w, Canvas& c, Vec2 screen,
            float scale);
  [[nodiscard]] Button* handler_for(Graphic* hit) const;
  void draw_canvases();
  void navigate_focus();
  /// Where the focus would sit on a button (its centre on screen), when the button may take it.
  [[nodiscard]] std::optional<Vec2> focus_centre(const Button& b) const;
  /// While the pressed button carries a Slider, its value follows the pointer.
  void drag_slider(Vec2 screen);
  void draw_focus_ring();
  /// The shown TapLabel objects on screen, in the order they were enabled.
  struct TapTarget {
    std::string label;
    Vec2 at;  // screen pixels
    std::string path;
  };
  [[nodiscard]] std::vector<TapTarget> tap_labels() const;

  std::vector<Node> nodes_;  // draw order of the last layout
  struct PassPlacement {
    Placement placement;
    uint64_t pass = 0;  // the layout pass that placed it; only the last pass's count
  };
  std::unordered_map<const GameObject*, PassPlacement> placements_;
  uint64_t layout_pass_ = 0;
  size_t placed_last_pass_ = 0;
  std::vector<UiPress> presses_;
  Ref<Button> pressed_;
  Ref<Button> focused_;
  Ref<Canvas> solo_;
  std::function<Vec2()> screen_source_;
  std::function<std::optional<CameraView>()> camera_source_;
  Vec2 screen_size_{1920, 1080};
  std::unique_ptr<UiPainter> painter_;
  bool attached_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);  // for the renderer's callbacks
};

namespace ui {
/// A label drawn over everything this frame only, at pixel (x, y) from the top left (its
/// top-left corner), font_size pixels high, in DejaVu Sans.
void overlay_label(int x, int y, std::string_view text, Color colour, int font_size = 16);

struct OverlayLabel {
  int x, y;
  std::string text;
  Color colour;
  int font_size;
  uint64_t frame;
};
/// The labels asked for in the current frame.
[[nodiscard]] std::vector<OverlayLabel> overlay_labels();
/// Forgets every label; a new UI starts with none (a new World counts frames from 1 again).
void clear_overlay_labels();
}  // namespace ui

}  // namespace bc
