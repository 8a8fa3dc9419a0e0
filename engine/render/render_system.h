#pragma once
// Draws the scene each frame through the main camera: clear with its background colour, every
// visible renderer sorted by sorting layer, order in layer and creation order, then the overlay
// passes (the UI) and, when debug_overlay is on, the debug shapes. Before drawing it runs the
// camera brain and sends the visibility notifications. One per process, added to the World.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/debug_draw.h"
#include "engine/core/system.h"
#include "engine/render/render_types.h"

namespace bc {

struct RenderStats {
  int renderers_drawn = 0;
  int batches = 0;
  int vertices = 0;
  int triangles = 0;
  int cached_renderers = 0;  // drawn from the scenery tiles
  int tiles_built = 0;       // this frame, tiles made ahead included
  int tiles_drawn = 0;
  int tiles_ahead = 0;  // made for a state not shown yet
};

class RenderSystem : public EngineSystem {
 public:
  /// Order of the debug overlay among the overlay passes: over the UI.
  static constexpr int kDebugOverlayOrder = 1000;

  /// A resizable window of width × height pixels with a GPU renderer (software when none).
  /// Null, with an error line, when no window can be made.
  [[nodiscard]] static std::unique_ptr<RenderSystem> create_window(const std::string& title, int width, int height,
                                                                   bool vsync);
  /// Draws into memory with SDL's software renderer; needs no display or video driver.
  [[nodiscard]] static std::unique_ptr<RenderSystem> create_headless(int width, int height);
  ~RenderSystem() override;

  void frame_begin() override;
  void render() override;
  [[nodiscard]] int order() const override { return 100; }

  [[nodiscard]] bool headless() const;
  /// Drawable size in pixels (follows window resizes).
  [[nodiscard]] ScreenSize screen_size() const;

  /// Where the window is on the desktop and its size; none without a window.
  struct WindowPlace {
    int x = 0, y = 0, width = 0, height = 0;
  };
  [[nodiscard]] std::optional<WindowPlace> window_place() const;
  /// Moves and sizes the window; a place on no display (a monitor unplugged since) is refused
  /// and the window stays where it is.
  bool set_window_place(const WindowPlace& p);

  void set_fullscreen(bool on);
  void toggle_fullscreen() { set_fullscreen(!fullscreen()); }
  [[nodiscard]] bool fullscreen() const;

  /// When false, frames are not rasterised; the camera brain and the visibility notifications
  /// still run, so the game behaves the same. Headless runs turn it off and let
  /// save_screenshot draw the one frame they keep. Software rasterising costs tens of ms.
  bool draw_enabled = true;

  /// Scenery that stays the same is drawn once into tiles and copied each frame (see
  /// static_scenery.h); the view then sits on whole pixels. Off, every renderer is rasterised
  /// each frame at the camera's exact position.
  bool cache_static_scenery = true;
  /// Drawn frames a renderer must stay the same before the tiles may hold it.
  int scenery_settle_frames = 30;
  /// Tiles made per frame, over the last frames a new state waits to settle, so the switch
  /// to it does not make them all at once; 0 makes them all on the frame of the switch.
  int scenery_tiles_ahead = 2;
  /// With a frame in memory, tiles are pixels of our own (drawn like the frame, copied row by
  /// row); off, target textures drawn and copied by SDL, as with a GPU. The same pixels.
  bool scenery_tiles_in_memory = true;
  /// Rounded corners and capsule ends tessellated by their own radius on screen; off, by the
  /// whole shape's size (more segments, the older look).
  bool segments_per_curve = true;
  /// Untextured triangles written straight into the frame in memory (same pixels as SDL's
  /// software renderer, without its scratch surface per triangle); off, all through SDL.
  bool direct_triangles = true;
  /// Bands of rows the direct triangles of a draw list are rasterised in, each on its own
  /// thread (same pixels: every band draws the list in order into its own rows). 0: one per
  /// core the process may use, at most 4; 1: all on the drawing thread.
  int raster_bands = 0;

  /// Debug shapes drawn over the scene and UI (the app toggles it with F3).
  bool debug_overlay = false;
  void toggle_debug_overlay() { debug_overlay = !debug_overlay; }
  /// The main source of debug shapes (physics); called each frame while the overlay is on.
  void set_debug_source(std::function<void(DebugDraw&)> source);
  /// Further sources; returns an id for remove_debug_source.
  int add_debug_source(std::function<void(DebugDraw&)> source);
  void remove_debug_source(int id);
  /// How DebugDraw::text is drawn (the text room provides it); without one, text is skipped.
  void set_debug_text_drawer(std::function<void(int x, int y, std::string_view text, Color c)> drawer);

  /// Drawing after the scene, lowest order first (the UI room draws its canvas here).
  /// Returns an id for remove_overlay_pass.
  int add_overlay_pass(int order, std::function<void()> pass);
  void remove_overlay_pass(int id);

  /// Replaces the sorting-layer list (see sorting_layers.h); "Default" first when missing.
  void set_sorting_layers(std::vector<std::string> names);

  /// Main-camera conversions of the current World (identity view of size 5 when no camera).
  [[nodiscard]] Vec2 world_to_screen(Vec3 world) const;
  [[nodiscard]] Vec3 screen_to_world(Vec2 screen) const;

  /// Writes the last frame (scene, UI and overlay) as PNG; false with an error line. When the
  /// last frame was not drawn (draw_enabled off), it is drawn now from the current state.
  bool save_screenshot(const std::string& path);
  /// Draws the current state again with the options as they are now, leaving the cameras and
  /// the visibility alone: a check draws one state two ways and compares.
  void redraw();
  /// The last drawn frame as RGBA bytes, row by row from the top.
  [[nodiscard]] std::vector<uint8_t> read_pixels() const;
  /// One pixel of the last drawn frame; transparent black outside the screen.
  [[nodiscard]] Color pixel(int x, int y) const;

  [[nodiscard]] const RenderStats& stats() const { return stats_; }
  /// Frames rasterised so far.
  [[nodiscard]] uint64_t frames_drawn() const { return frames_; }

  struct Impl;

 private:
  friend Impl& render_impl(RenderSystem&);
  explicit RenderSystem(std::unique_ptr<Impl> impl);
  void draw_frame(class World& world);
  void draw_scene(class World& world, Color background);
  void draw_debug(class World& world);
  std::unique_ptr<Impl> impl_;
  RenderStats stats_;
  uint64_t frames_ = 0;
  bool last_frame_drawn_ = false;
  class World* world_ = nullptr;  // the World this system drew, for clean-up
};

}  // namespace bc
