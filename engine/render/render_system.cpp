/*
 * Draws the current World once per frame into a window or into memory, and reads the picture back.
 * render refreshes the screen size, moves the virtual cameras, draws, then updates visibility;
 * draw_frame clears, draws the sorted scene, runs the overlay passes with the debug shapes among
 * them, and shows the result. The SDL objects live in Impl, where surface is the frame when
 * drawing happens in memory and the texture frame holds it otherwise. Blending is the renderer's
 * resting state, and code that changes it has to put it back.
 */
#include "engine/render/render_system.h"
#include "engine/render/runtime_images.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstdio>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <unordered_map>

#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/draw_list.h"
#include "engine/render/geometry.h"
#include "engine/render/render_registry.h"
#include "engine/render/renderer.h"
#include "engine/render/sdl_access.h"
#include "engine/render/soft_raster.h"
#include "engine/render/sorting_layers.h"
#include "engine/render/static_scenery.h"
#include "engine/render/virtual_camera.h"

namespace bc {

// submit passes DrawVertex arrays to SDL by pointer cast, so a change to either layout has to stop
// the build here.
static_assert(sizeof(DrawVertex) == sizeof(SDL_Vertex));
static_assert(offsetof(DrawVertex, r) == offsetof(SDL_Vertex, color));
static_assert(offsetof(DrawVertex, u) == offsetof(SDL_Vertex, tex_coord));

namespace {

/// Collects debug shapes in world units for one frame.
class DebugCollector : public DebugDraw {
 public:
  struct Line {
    Vec3 a, b;
    Color c;
  };
  struct Circle {
    Vec3 centre;
    float radius;
    Color c;
  };
  // A negative y counts up from the bottom of the screen; draw_debug resolves it when the text is
  // drawn.
  struct Text {
    int x, y;
    std::string s;
    Color c;
  };
  std::vector<Line> lines;
  std::vector<Circle> circles;
  std::vector<Text> texts;
  void clear() {
    lines.clear();
    circles.clear();
    texts.clear();
  }
  void line(Vec3 a, Vec3 b, Color c) override { lines.push_back({a, b, c}); }
  void circle(Vec3 centre, float radius, Color c) override { circles.push_back({centre, radius, c}); }
  // The text is copied because the view's characters may be gone by the time the overlay is drawn.
  void text(int x, int y, std::string_view s, Color c) override { texts.push_back({x, y, std::string(s), c}); }
};

// An overlay callback. Impl::passes stays sorted by order, and id is what remove_overlay_pass
// looks for.
struct Pass {
  int id;
  int order;
  std::function<void()> run;
};

// Fills the whole target, always opaque: c.a is ignored. Components are clamped and rounded to the
// nearest byte, so 0.5 gives 128. Blending is on again afterwards, which
// submit_untextured_software tests for.
void clear_to(SDL_Renderer* r, Color c) {
  auto byte = [](float v) { return static_cast<Uint8>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
  SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(r, byte(c.r), byte(c.g), byte(c.b), 255);
  SDL_RenderClear(r);
  SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
}

// orthographic_size is half the visible height: a screen 720 pixels high at size 5 gives 72 pixels
// per unit. Without a camera the view is size 5 at the origin, and the lower bound on size keeps
// the divisor above zero.
View view_of(const Camera* cam, ScreenSize screen) {
  View v;
  v.screen = screen;
  float size = cam ? std::max(cam->orthographic_size, 1e-6f) : 5.0f;
  v.pixels_per_unit = static_cast<float>(screen.height) / (2.0f * size);
  v.centre = cam ? cam->transform().position().xy() : Vec2{};
  return v;
}

}  // namespace

// Owns the SDL objects and the textures made with them. A null surface means the frame goes
// through the texture instead; a null window means headless.
struct RenderSystem::Impl : TextureSource {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  // The frame in memory: headless, or a window without a GPU (copied to it once a frame).
  SDL_Surface* surface = nullptr;
  std::vector<Uint32> window_frame;  // the pixels of surface in a window of other bytes
  SDL_Texture* frame = nullptr;      // GPU window: the drawn frame, kept for screenshots
  ScreenSize frame_size{0, 0};
  bool owns_video = false;
  bool software = false;                      // SDL's software renderer (headless, or a window without a GPU)
  bool direct_triangles = true;               // RenderSystem::direct_triangles, copied in each frame
  std::unique_ptr<soft_raster::Bands> bands;  // made again when RenderSystem::raster_bands changes
  int bands_asked = -1;
  ScreenSize screen;

  // A texture's id is its index in textures. Entries are replaced in place and not removed while
  // the system lives, so an id handed out keeps its meaning.
  struct Tex {
    SDL_Texture* tex;
    int w, h;
    uint64_t version = 0;  // of a runtime picture
  };
  // Failed file loads are kept as -1, so a missing image is looked for and logged once instead of
  // every frame. Runtime pictures are entered only after their texture exists.
  std::unordered_map<std::string, int> texture_ids;
  std::vector<Tex> textures;

  DrawList list;
  struct Item {
    int layer, order;
    uint64_t created;
    Renderer* r;
    Rect bounds;
  };
  std::vector<Item> items;
  std::unique_ptr<StaticScenery> scenery;
  bool scenery_in_memory = false;
  std::vector<StaticScenery::Entry> entries;

  std::function<void(DebugDraw&)> debug_main;
  std::vector<std::pair<int, std::function<void(DebugDraw&)>>> debug_sources;
  std::function<void(int, int, std::string_view, Color)> debug_text;
  DebugCollector debug;
  std::vector<Pass> passes;
  int next_id = 1;

  // Order matters: scenery and the textures go while the renderer they were made with exists, and
  // the renderer before the window or surface it draws into. The pixels in window_frame outlive
  // surface, because members are destroyed after this body.
  ~Impl() override {
    scenery.reset();
    for (Tex& t : textures)
      if (t.tex) SDL_DestroyTexture(t.tex);
    if (frame) SDL_DestroyTexture(frame);
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
    if (surface) SDL_FreeSurface(surface);
    if (owns_video) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }

  // Returns the id for a path, or -1, and writes size only when there is a texture. Runtime
  // pictures are checked on each call, while a file is read once and then answered from
  // texture_ids.
  int texture(const std::string& path, Vec2* size) override {
    auto it = texture_ids.find(path);
    int id;
    if (path.starts_with(runtime_images::kPrefix))
      id = runtime_texture(path, it == texture_ids.end() ? -1 : it->second);
    else if (it != texture_ids.end())
      id = it->second;
    else
      id = texture_ids[path] = load(path);
    if (id >= 0 && size) *size = {static_cast<float>(textures[id].w), static_cast<float>(textures[id].h)};
    return id;
  }

  /// A picture made at run time: uploaded again whenever its version changes.
  int runtime_texture(const std::string& name, int id) {
    uint64_t version = 0;
    const runtime_images::Pixels* px = runtime_images::get(name, &version);
    if (!px || px->width <= 0 || px->height <= 0) return -1;
    if (id >= 0 && textures[id].version == version) return id;
    // A texture cannot change size, so a picture with new dimensions gets a new texture under the
    // same id. The pointer is cleared so that a failed creation below leaves no dangling one;
    // submit skips such an entry.
    if (id >= 0 && (textures[id].w != px->width || textures[id].h != px->height)) {
      SDL_DestroyTexture(textures[id].tex);
      textures[id].tex = nullptr;
    }
    if (id < 0 || !textures[id].tex) {
      SDL_Texture* t =
          SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC, px->width, px->height);
      if (!t) return -1;
      SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
      SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
      if (id < 0) {
        textures.push_back(Tex{t, px->width, px->height, 0});
        id = texture_ids[name] = static_cast<int>(textures.size()) - 1;
      } else {
        textures[id] = Tex{t, px->width, px->height, 0};
      }
    }
    SDL_UpdateTexture(textures[id].tex, nullptr, px->rgba.data(), px->width * 4);
    textures[id].version = version;
    return id;
  }

  int load(const std::string& path) {
    static const bool img_ready = (IMG_Init(IMG_INIT_PNG), true);
    (void)img_ready;
    auto file = resources::find(resources::strip_ref(path));
    if (!file) {
      log::error("render: no image resource \"", path, "\" (looked for a PNG under the resource roots)");
      return -1;
    }
    SDL_Surface* s = IMG_Load(file->string().c_str());
    if (!s) {
      log::error("render: cannot decode image \"", file->string(), "\": ", IMG_GetError());
      return -1;
    }
    SDL_Texture* t = SDL_CreateTextureFromSurface(renderer, s);
    Tex tex{t, s->w, s->h};
    SDL_FreeSurface(s);
    if (!t) {
      log::error("render: cannot make a texture of \"", file->string(), "\": ", SDL_GetError());
      return -1;
    }
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    textures.push_back(tex);
    return static_cast<int>(textures.size()) - 1;
  }

  void update_screen_size() {
    if (surface) {
      if (window) follow_window_size();
      screen = {surface->w, surface->h};
      return;
    }
    int w = 0, h = 0;
    // SDL reports the size of a bound target texture instead of the window's, so the target is
    // taken off for the query and put back.
    SDL_Texture* bound = SDL_GetRenderTarget(renderer);
    if (bound) SDL_SetRenderTarget(renderer, nullptr);
    // A failed query or an empty size keeps the last good one, so a window that reports nothing
    // does not shrink the view to zero.
    if (SDL_GetRendererOutputSize(renderer, &w, &h) == 0 && w > 0 && h > 0) screen = {w, h};
    if (bound) SDL_SetRenderTarget(renderer, bound);
  }

  // A window without a GPU draws into an ARGB frame in memory: SDL's renderer on the window
  // would draw into the window's pixel format (no alpha: every blend then goes through slower
  // blitters) and keep no pixels of ours to draw into directly.
  bool make_window_frame() {
    SDL_Surface* shown = SDL_GetWindowSurface(window);
    if (!shown) return false;
    window_frame.assign(static_cast<size_t>(shown->w) * shown->h, 0xff000000u);
    // The surface borrows the vector's memory: SDL_FreeSurface leaves the pixels alone, and the
    // vector must not be resized without pointing the surface at it again.
    surface = SDL_CreateRGBSurfaceWithFormatFrom(window_frame.data(), shown->w, shown->h, 32, shown->w * 4,
                                                 SDL_PIXELFORMAT_ARGB8888);
    if (!surface) return false;
    SDL_SetSurfaceBlendMode(surface, SDL_BLENDMODE_NONE);  // copied to the window as it stands
    renderer = SDL_CreateSoftwareRenderer(surface);
    if (!renderer) {
      SDL_FreeSurface(surface);
      surface = nullptr;
      return false;
    }
    point_at(shown);
    return true;
  }

  // X11 windows are usually XRGB8888: the same bytes as our ARGB (the fourth unused), so the
  // frame is drawn in the window's own pixels and shown without a copy. Other windows get a
  // frame of ours, converted by SDL when shown.
  static bool same_bytes(const SDL_Surface* shown) {
    // RGB888 is SDL's name for four-byte XRGB. A surface that needs locking is refused because its
    // pixels may be touched only between lock and unlock, and the pitch must be a multiple of four
    // so that rows can be stepped in 32-bit units.
    const Uint32 f = shown->format->format;
    return (f == SDL_PIXELFORMAT_ARGB8888 || f == SDL_PIXELFORMAT_RGB888) && !SDL_MUSTLOCK(shown) &&
           shown->pitch >= shown->w * 4 && shown->pitch % 4 == 0;
  }

  // The renderer keeps the surface it was made for (and every texture belongs to it), so the
  // window's new pixels (or a frame of ours) go under the same surface.
  void point_at(SDL_Surface* shown) {
    if (same_bytes(shown)) {
      surface->pixels = shown->pixels;
      surface->pitch = shown->pitch;
      // An empty window_frame is the mark that the window's own pixels are in use;
      // follow_window_size and show_window_frame both test for it.
      window_frame.clear();
      window_frame.shrink_to_fit();
    } else {
      window_frame.assign(static_cast<size_t>(shown->w) * shown->h, 0xff000000u);
      surface->pixels = window_frame.data();
      surface->pitch = shown->w * 4;
    }
    surface->w = shown->w;
    surface->h = shown->h;
    // Resets clip and viewport to the whole surface, since those set for the old size would cut
    // off drawing after the window grows.
    SDL_SetClipRect(surface, nullptr);
    SDL_RenderSetViewport(renderer, nullptr);
  }

  // True when the frame already lies in the window's pixels, in which case showing it needs no
  // copy.
  [[nodiscard]] bool drawing_in(const SDL_Surface* shown) const {
    return shown->pixels == surface->pixels && shown->w == surface->w && shown->h == surface->h;
  }

  // SDL makes the window's pixels anew after a resize (freeing the old ones when asked for the
  // surface), so what is queued is drawn first.
  void follow_window_size() {
    SDL_RenderFlush(renderer);
    SDL_Surface* shown = SDL_GetWindowSurface(window);
    if (!shown || drawing_in(shown)) return;
    // A frame of ours in the right size is kept for as long as the window's layout rules out
    // direct drawing. Such windows get here at each size check, since drawing_in is false for
    // them.
    const bool ours_fits = !window_frame.empty() && shown->w == surface->w && shown->h == surface->h;
    if (ours_fits && !same_bytes(shown)) return;
    point_at(shown);
  }

  void show_window_frame() {
    SDL_RenderFlush(renderer);
    SDL_Surface* shown = SDL_GetWindowSurface(window);
    if (!shown) return;
    if (!drawing_in(shown)) {
      // A frame of ours, or the window's pixels were made anew since the frame began (its
      // drawing is gone with them; the next frame draws into the new ones).
      if (window_frame.empty()) {
        point_at(shown);
        return;
      }
      SDL_BlitSurface(surface, nullptr, shown, nullptr);
    }
    SDL_UpdateWindowSurface(window);
  }

  // The window's pixels are fresh shared memory: the first frame drawn into them paid a page
  // fault per page, and the display's first copy its own set-up, some milliseconds. Shown
  // black once at set-up instead (the first frame covers every pixel).
  void show_first_frame() {
    if (!surface) return;
    clear_to(renderer, Color::black());
    show_window_frame();
  }

  bool bind_frame() {
    // A frame in memory is the renderer's own target, so only the texture needs making and
    // binding.
    if (surface) return true;
    if (!frame || !(frame_size == screen)) {
      if (frame) SDL_DestroyTexture(frame);
      frame =
          SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, screen.width, screen.height);
      frame_size = screen;
      if (!frame) {
        log::error("render: cannot make the frame texture ", screen.width, "x", screen.height, ": ", SDL_GetError());
        return false;
      }
    }
    return SDL_SetRenderTarget(renderer, frame) == 0;
  }

  // Draws the batches in list order. Indices count from the batch's first vertex, not from the
  // start of the list.
  void submit(const DrawList& l) {
    const auto& v = l.vertices();
    const auto& idx = l.indices();
    for (const DrawList::Batch& b : l.batches()) {
      if (b.index_count == 0) continue;
      SDL_Texture* tex =
          b.texture >= 0 && b.texture < static_cast<int>(textures.size()) ? textures[b.texture].tex : nullptr;
      // A batch whose texture is missing is skipped; with a null texture SDL would paint it as
      // plain coloured triangles.
      if (b.texture >= 0 && !tex) continue;
      const auto* verts = reinterpret_cast<const SDL_Vertex*>(v.data() + b.first_vertex);
      const int* first = idx.data() + b.first_index;
      if (!tex && software) {
        submit_untextured_software(verts, static_cast<int>(b.vertex_count), first, b.index_count);
      } else {
        // Triangles queued earlier have to land first, or they would cover this later batch.
        flush_bands();
        SDL_RenderGeometry(renderer, tex, verts, static_cast<int>(b.vertex_count), first,
                           static_cast<int>(b.index_count));
      }
    }
    // Nothing stays queued once submit returns, so what is drawn next through SDL lands on top.
    flush_bands();
  }

  // Direct triangles queued for the bands are drawn before anything else may touch the frame.
  void flush_bands() {
    if (bands) bands->flush();
  }

  // Called with the setting for each drawn frame, it rebuilds only on a change. A count of 0 or
  // less lets fitting choose; with one band, or without the software renderer, bands stays null
  // and flush_bands does nothing.
  void use_bands(int asked) {
    if (asked == bands_asked) return;
    bands.reset();
    bands_asked = asked;
    // Only our own rasteriser draws in bands: a GPU renderer would keep idle threads.
    const int count = asked > 0 ? asked : soft_raster::Bands::fitting(4);
    if (count > 1 && software) bands = std::make_unique<soft_raster::Bands>(count);
  }

  // SDL's software rasteriser blends a triangle through a scratch surface the size of its
  // bounding box (allocated, cleared, blitted); unblended it writes the pixels directly. A
  // triangle whose three corners are opaque paints the same colours either way (only a pixel
  // on an edge shared with a blended triangle may fall to the other one), so runs of those go
  // unblended. Order is kept, so overlaps still paint as before. Big opaque shapes (sky,
  // buildings, ground) drew at a fraction of the cost; tiny shapes gain little.
  void submit_untextured_software(const SDL_Vertex* verts, int vertex_count, const int* indices, uint32_t count) {
    SDL_BlendMode mode = SDL_BLENDMODE_NONE;
    // A caller that set another blend mode keeps it for the whole batch; splitting into runs
    // assumes normal blending.
    if (SDL_GetRenderDrawBlendMode(renderer, &mode) != 0 || mode != SDL_BLENDMODE_BLEND) {
      untextured(mode, verts, vertex_count, indices, count);
      return;
    }
    auto opaque = [&](uint32_t t) {
      return verts[indices[t]].color.a == 255 && verts[indices[t + 1]].color.a == 255 &&
             verts[indices[t + 2]].color.a == 255;
    };
    // Groups neighbouring triangles of one kind. Two opaque ones followed by a translucent one,
    // nine indices, give the run 0 to 6 unblended and then 6 to 9 blended.
    for (uint32_t start = 0; start < count;) {
      const bool solid = opaque(start);
      uint32_t end = start + 3;
      while (end < count && opaque(end) == solid) end += 3;
      const SDL_BlendMode run = solid ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND;
      SDL_SetRenderDrawBlendMode(renderer, run);
      untextured(run, verts, vertex_count, indices + start, end - start);
      start = end;
    }
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
  }

  // Into the frame in memory directly when that gives SDL's pixels; else through SDL.
  void untextured(SDL_BlendMode mode, const SDL_Vertex* verts, int vertex_count, const int* indices, uint32_t count) {
    // Direct drawing is limited to the two modes listed and to a surface can_draw accepts. The SDL
    // path flushes first, so triangles queued by an earlier run keep their place below.
    if (direct_triangles && (mode == SDL_BLENDMODE_NONE || mode == SDL_BLENDMODE_BLEND) &&
        soft_raster::can_draw(renderer, surface))
      soft_raster::draw(renderer, surface, mode, verts, vertex_count, indices, static_cast<int>(count), bands.get());
    else {
      flush_bands();
      SDL_RenderGeometry(renderer, nullptr, verts, vertex_count, indices, static_cast<int>(count));
    }
  }

  std::vector<uint8_t> read_rgba() {
    // Four bytes per pixel, in the order R, G, B, A in memory on a little-endian machine. The
    // result is empty when reading fails, which save_screenshot checks.
    std::vector<uint8_t> px(static_cast<size_t>(screen.width) * screen.height * 4);
    SDL_Texture* bound = SDL_GetRenderTarget(renderer);
    // The drawn picture is in the frame texture, and SDL reads from the bound target; the earlier
    // target is restored below.
    if (frame && bound != frame) SDL_SetRenderTarget(renderer, frame);
    SDL_RenderFlush(renderer);
    if (SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ABGR8888, px.data(), screen.width * 4) != 0) {
      log::error("render: cannot read the frame: ", SDL_GetError());
      px.clear();
    }
    if (frame && bound != frame) SDL_SetRenderTarget(renderer, bound);
    return px;
  }
};

RenderSystem::Impl& render_impl(RenderSystem& rs) { return *rs.impl_; }

RenderSystem::RenderSystem(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {
  SDL_SetRenderDrawBlendMode(impl_->renderer, SDL_BLENDMODE_BLEND);
  SDL_RendererInfo info;
  impl_->software = SDL_GetRendererInfo(impl_->renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
  impl_->update_screen_size();
  impl_->scenery = std::make_unique<StaticScenery>(impl_->renderer, impl_->surface);
  impl_->scenery_in_memory = impl_->surface != nullptr;
}

RenderSystem::~RenderSystem() {
  // Systems go last when a World closes: its objects are gone by now.
  if (world_) release_registry(*world_);
}

// Tries three ways to draw, in order: a GPU renderer, a frame in memory, and SDL's software
// renderer on the window. On failure it returns null, and Impl's destructor frees whatever was
// made by then.
std::unique_ptr<RenderSystem> RenderSystem::create_window(const std::string& title, int width, int height, bool vsync) {
  auto impl = std::make_unique<Impl>();
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    log::error("render: cannot start SDL video: ", SDL_GetError());
    return nullptr;
  }
  impl->owns_video = true;
  // Without a GPU, SDL would put a software renderer's window picture through an OpenGL
  // texture (Mesa's rasteriser on such machines), costing milliseconds a frame; the window's
  // own framebuffer is faster. A GPU renderer does not use it. The environment still wins.
  SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
  impl->window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                  SDL_WINDOW_RESIZABLE | SDL_WINDOW_SHOWN);
  if (!impl->window) {
    log::error("render: cannot open a ", width, "x", height, " window: ", SDL_GetError());
    return nullptr;
  }
  // A render driver hint of "software" skips the GPU attempt and goes straight to the frame in
  // memory.
  const char* driver = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
  const bool software_asked = driver && SDL_strcasecmp(driver, "software") == 0;
  Uint32 flags = SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE | (vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
  if (!software_asked) {
    impl->renderer = SDL_CreateRenderer(impl->window, -1, flags);
    if (!impl->renderer) log::info("render: no GPU renderer (", SDL_GetError(), "); drawing in software");
  }
  if (!impl->renderer && !impl->make_window_frame()) {
    log::info("render: no frame in memory for the window (", SDL_GetError(), "); SDL draws into it");
    impl->renderer = SDL_CreateRenderer(impl->window, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
  }
  if (!impl->renderer) {
    log::error("render: cannot make a renderer for the window: ", SDL_GetError());
    return nullptr;
  }
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(impl->renderer, &info) == 0)
    log::info("render: window ", width, "x", height, " on ", info.name);
  impl->show_first_frame();
  return std::unique_ptr<RenderSystem>(new RenderSystem(std::move(impl)));
}

std::unique_ptr<RenderSystem> RenderSystem::create_headless(int width, int height) {
  auto impl = std::make_unique<Impl>();
  impl->surface =
      SDL_CreateRGBSurfaceWithFormat(0, std::max(width, 1), std::max(height, 1), 32, SDL_PIXELFORMAT_ARGB8888);
  if (!impl->surface) {
    log::error("render: cannot make a ", width, "x", height, " frame in memory: ", SDL_GetError());
    return nullptr;
  }
  impl->renderer = SDL_CreateSoftwareRenderer(impl->surface);
  if (!impl->renderer) {
    log::error("render: cannot make the software renderer: ", SDL_GetError());
    return nullptr;
  }
  return std::unique_ptr<RenderSystem>(new RenderSystem(std::move(impl)));
}

bool RenderSystem::headless() const { return impl_->window == nullptr; }
ScreenSize RenderSystem::screen_size() const { return impl_->screen; }

void RenderSystem::set_fullscreen(bool on) {
  if (!impl_->window) return;
  if (SDL_SetWindowFullscreen(impl_->window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
    log::error("render: cannot switch full screen ", on ? "on" : "off", ": ", SDL_GetError());
}

std::optional<RenderSystem::WindowPlace> RenderSystem::window_place() const {
  if (!impl_->window) return std::nullopt;
  WindowPlace p;
  SDL_GetWindowPosition(impl_->window, &p.x, &p.y);
  SDL_GetWindowSize(impl_->window, &p.width, &p.height);
  return p;
}

// Leaves the window alone and returns false without a window, for a side under 64 pixels, or for a
// place that touches no display, such as one saved for a monitor since unplugged.
bool RenderSystem::set_window_place(const WindowPlace& p) {
  if (!impl_->window || p.width < 64 || p.height < 64) return false;
  const SDL_Rect want{p.x, p.y, p.width, p.height};
  bool on_a_display = false;
  for (int d = 0; d < SDL_GetNumVideoDisplays() && !on_a_display; ++d) {
    SDL_Rect bounds;
    // Any overlap is enough: 1280 wide at x -1200 still shows 80 columns on a display that starts
    // at 0, provided the rows overlap too.
    on_a_display = SDL_GetDisplayBounds(d, &bounds) == 0 && SDL_HasIntersection(&want, &bounds);
  }
  if (!on_a_display) return false;
  SDL_SetWindowSize(impl_->window, p.width, p.height);
  SDL_SetWindowPosition(impl_->window, p.x, p.y);
  return true;
}

bool RenderSystem::fullscreen() const {
  // SDL_WINDOW_FULLSCREEN_DESKTOP contains the SDL_WINDOW_FULLSCREEN bit, so this sees the mode
  // set_fullscreen chooses.
  return impl_->window && (SDL_GetWindowFlags(impl_->window) & SDL_WINDOW_FULLSCREEN) != 0;
}

void RenderSystem::set_debug_source(std::function<void(DebugDraw&)> source) { impl_->debug_main = std::move(source); }

int RenderSystem::add_debug_source(std::function<void(DebugDraw&)> source) {
  int id = impl_->next_id++;
  impl_->debug_sources.emplace_back(id, std::move(source));
  return id;
}

void RenderSystem::remove_debug_source(int id) {
  std::erase_if(impl_->debug_sources, [id](const auto& s) { return s.first == id; });
}

void RenderSystem::set_debug_text_drawer(std::function<void(int, int, std::string_view, Color)> drawer) {
  impl_->debug_text = std::move(drawer);
}

int RenderSystem::add_overlay_pass(int order, std::function<void()> pass) {
  int id = impl_->next_id++;
  impl_->passes.push_back({id, order, std::move(pass)});
  // The stable sort keeps passes of equal order in the order they were added.
  std::stable_sort(impl_->passes.begin(), impl_->passes.end(),
                   [](const Pass& a, const Pass& b) { return a.order < b.order; });
  return id;
}

void RenderSystem::remove_overlay_pass(int id) {
  std::erase_if(impl_->passes, [id](const Pass& p) { return p.id == id; });
}

void RenderSystem::set_sorting_layers(std::vector<std::string> names) { sorting_layers::set(std::move(names)); }

// Uses the current World's main camera and drops z. With no World or camera it falls back to
// view_of's default view.
Vec2 RenderSystem::world_to_screen(Vec3 w) const {
  World* world = World::current_or_null();
  Camera* cam = world ? Camera::main(*world) : nullptr;
  return view_of(cam, impl_->screen).to_screen(w.xy());
}

Vec3 RenderSystem::screen_to_world(Vec2 s) const {
  World* world = World::current_or_null();
  Camera* cam = world ? Camera::main(*world) : nullptr;
  return Vec3(view_of(cam, impl_->screen).to_world(s));
}

// --- The frame -------------------------------------------------------------------------------

void RenderSystem::frame_begin() {
  impl_->update_screen_size();
  if (World* w = World::current_or_null()) {
    world_ = w;
    set_screen_size_of(*w, impl_->screen);
  }
}

void RenderSystem::render() {
  World* world = World::current_or_null();
  if (!world) return;
  world_ = world;
  Impl& im = *impl_;
  // The screen size is settled before the virtual cameras move, and they move before drawing, so
  // the picture shows this frame's camera.
  im.update_screen_size();
  set_screen_size_of(*world, im.screen);
  update_virtual_cameras(*world, world->delta_time());
  // Stays false when drawing is off or fails, which tells save_screenshot to draw a frame of its
  // own.
  last_frame_drawn_ = false;
  if (draw_enabled) draw_frame(*world);
  update_visibility(*world);
}

void RenderSystem::draw_frame(World& world) {
  Impl& im = *impl_;
  stats_ = {};
  im.direct_triangles = direct_triangles;
  im.use_bands(raster_bands);
  if (!im.bind_frame()) return;
  Camera* cam = Camera::main(world);
  if (cam)
    draw_scene(world, cam->background_color);
  else
    clear_to(im.renderer, Color::black());

  bool debug_done = false;
  // Counts by index and reads the size each turn, because a pass that adds or removes passes could
  // invalidate an iterator.
  for (size_t i = 0; i < im.passes.size(); ++i) {
    // The debug overlay goes between the passes up to kDebugOverlayOrder and those above it; if
    // none is above, it is drawn after the loop.
    if (!debug_done && im.passes[i].order > kDebugOverlayOrder) {
      draw_debug(world);
      debug_done = true;
    }
    auto run = im.passes[i].run;  // a pass may add or remove passes
    if (run) run();
    SDL_SetRenderDrawBlendMode(im.renderer, SDL_BLENDMODE_BLEND);
  }
  if (!debug_done) draw_debug(world);

  // The target must be the window again before the frame texture can be copied to it. The texture
  // itself is kept for reading pixels later.
  if (im.frame) {
    SDL_SetRenderTarget(im.renderer, nullptr);
    SDL_RenderCopy(im.renderer, im.frame, nullptr, nullptr);
  }
  if (im.surface && im.window)
    im.show_window_frame();
  else
    SDL_RenderPresent(im.renderer);
  ++frames_;
  last_frame_drawn_ = true;
}

void RenderSystem::draw_scene(World& world, Color background) {
  Impl& im = *impl_;
  RenderRegistry& reg = registry_of(world);
  Camera* cam = Camera::main(world);
  View view = view_of(cam, im.screen);
  view.textures = &im;
  view.segments_per_curve = segments_per_curve;
  if (cache_static_scenery) view = StaticScenery::snapped(view);
  const Rect shown = view.world_rect();

  // With the cache on, renderers off the screen are sorted too: the cached part is the bottom
  // of the whole scene's order, so it does not change as the view pans.
  im.items.clear();
  for (Renderer* r : reg.renderers) {
    Rect b;
    // Objects destroyed this frame are gone from the picture already.
    if (r->game_object().destroying() || !r->world_bounds(b)) continue;
    if (!cache_static_scenery && !b.overlaps(shown)) continue;
    const int layer = r->game_object().layer;
    // Layers outside 0 to 31 have no bit in the mask and are drawn regardless; the range check
    // also keeps the shift defined.
    if (cam && layer >= 0 && layer < 32 && !(cam->culling_mask & (1u << layer))) continue;
    im.items.push_back({r->sorting_layer_index(), r->order_in_layer, r->creation_index(), r, b});
  }
  // Sorting layer first, then order in the layer, then age. The creation index settles ties, so
  // overlapping equals do not swap from frame to frame.
  std::sort(im.items.begin(), im.items.end(), [](const Impl::Item& a, const Impl::Item& b) {
    if (a.layer != b.layer) return a.layer < b.layer;
    if (a.order != b.order) return a.order < b.order;
    return a.created < b.created;
  });

  size_t cached = 0;
  // The tile setting was switched at run time: the cache starts over with its tiles kept the other
  // way.
  if (im.surface && im.scenery_in_memory != scenery_tiles_in_memory) {
    im.scenery = std::make_unique<StaticScenery>(im.renderer, scenery_tiles_in_memory ? im.surface : nullptr);
    im.scenery_in_memory = scenery_tiles_in_memory;
  }
  if (cache_static_scenery) {
    im.entries.clear();
    for (const Impl::Item& it : im.items) im.entries.push_back({it.r, it.bounds});
    im.scenery->settle_frames = scenery_settle_frames;
    // The hash carries what changes the cached picture without showing in the entries: the sorting
    // layers' generation and the camera's mask.
    KeyHasher context;
    context.add(sorting_layers::generation());
    context.add(cam ? cam->culling_mask : ~0u);
    // cached is the number of items, counted from the bottom of the order, that the tiles stand in
    // for; the loop below starts after them.
    cached = im.scenery->update(im.entries, view, background, context.h);
  } else {
    im.scenery->clear();
  }
  const auto submit = [&im](const DrawList& l) { im.submit(l); };
  // Tiles are drawn when they cover something and otherwise only prepared; with the cache off
  // there is nothing to fail.
  const bool tiles_ok = cached > 0
                            ? im.scenery->draw(view, im.frame, submit)
                            : !cache_static_scenery || im.scenery->prepare(view, im.frame, submit, scenery_tiles_ahead);
  // After a failure the cache is turned off and cached drops to 0, so this same frame is cleared
  // and drawn in full.
  if (!tiles_ok) {
    log::error("render: the still scenery is drawn every frame from now on");
    cache_static_scenery = false;
    cached = 0;
  }
  // With tiles in use the background was given to them, so clearing now would wipe out what they
  // painted.
  if (cached == 0) clear_to(im.renderer, background);

  im.list.clear();
  int drawn = 0;
  for (size_t k = cached; k < im.items.size(); ++k) {
    const Impl::Item& it = im.items[k];
    // With the cache on, items off the screen were kept for the sort and are passed over here.
    if (!it.bounds.overlaps(shown)) continue;
    it.r->draw(im.list, view);
    ++drawn;
  }
  im.submit(im.list);
  const StaticScenery::Stats& cache = im.scenery->stats();
  stats_.renderers_drawn = drawn;
  stats_.cached_renderers = cache.cached_renderers;
  stats_.tiles_built = cache.tiles_built;
  stats_.tiles_drawn = cache.tiles_drawn;
  stats_.tiles_ahead = cache.tiles_ahead;
  stats_.batches = static_cast<int>(im.list.batches().size());
  stats_.vertices = static_cast<int>(im.list.vertices().size());
  stats_.triangles = static_cast<int>(im.list.indices().size() / 3);
}

void RenderSystem::draw_debug(World& world) {
  Impl& im = *impl_;
  if (!debug_overlay) return;
  im.debug.clear();
  if (im.debug_main) im.debug_main(im.debug);
  for (auto& [id, source] : im.debug_sources)
    if (source) source(im.debug);

  View view = view_of(Camera::main(world), im.screen);
  thread_local std::vector<Vec2> ring;
  DrawList& l = im.list;
  l.clear();
  constexpr float kWidth = 1.5f;
  for (const auto& ln : im.debug.lines) l.line(view.to_screen(ln.a.xy()), view.to_screen(ln.b.xy()), kWidth, ln.c);
  for (const auto& c : im.debug.circles) {
    float r_px = c.radius * view.pixels_per_unit;
    // Each side takes its end angle from the same formula as the next one's start, so the ring
    // closes without gaps; 64 sides at most.
    int n = std::min(geom::circle_segments(r_px), 64);
    Vec2 centre = view.to_screen(c.centre.xy());
    for (int i = 0; i < n; ++i) {
      float a0 = 2 * kPi * i / n, a1 = 2 * kPi * (i + 1) / n;
      l.line(centre + Vec2{std::cos(a0), std::sin(a0)} * r_px, centre + Vec2{std::cos(a1), std::sin(a1)} * r_px, kWidth,
             c.c);
    }
  }
  im.submit(l);
  if (im.debug_text) {
    char line[160];
    std::snprintf(line, sizeof line, "draw %d sprites, %d triangles | %d still from %d tiles (%d made)",
                  stats_.renderers_drawn, stats_.triangles, stats_.cached_renderers, stats_.tiles_drawn,
                  stats_.tiles_built);
    im.debug.texts.push_back({10, -70, line, Color::white()});  // above the frame split line
  }
  // Texts come last, over the debug lines. A negative y is taken from the bottom, so -70 on a
  // screen 720 high is row 650.
  if (im.debug_text)
    for (const auto& t : im.debug.texts) im.debug_text(t.x, t.y < 0 ? im.screen.height + t.y : t.y, t.s, t.c);
}

// --- Reading the frame -----------------------------------------------------------------------

std::vector<uint8_t> RenderSystem::read_pixels() const { return impl_->read_rgba(); }

Color RenderSystem::pixel(int x, int y) const {
  const ScreenSize s = impl_->screen;
  if (x < 0 || y < 0 || x >= s.width || y >= s.height) return Color::clear();
  SDL_Rect r{x, y, 1, 1};
  uint8_t px[4] = {};
  SDL_Texture* bound = SDL_GetRenderTarget(impl_->renderer);
  if (impl_->frame && bound != impl_->frame) SDL_SetRenderTarget(impl_->renderer, impl_->frame);
  SDL_RenderFlush(impl_->renderer);
  int rc = SDL_RenderReadPixels(impl_->renderer, &r, SDL_PIXELFORMAT_ABGR8888, px, 4);
  if (impl_->frame && bound != impl_->frame) SDL_SetRenderTarget(impl_->renderer, bound);
  if (rc != 0) return Color::clear();
  return {px[0] / 255.0f, px[1] / 255.0f, px[2] / 255.0f, px[3] / 255.0f};
}

// Draws again as things stand: cameras are not moved and visibility is not updated.
void RenderSystem::redraw() {
  if (World* world = World::current_or_null()) draw_frame(*world);
}

bool RenderSystem::save_screenshot(const std::string& path) {
  if (!last_frame_drawn_)
    if (World* world = World::current_or_null()) draw_frame(*world);
  std::vector<uint8_t> px = impl_->read_rgba();
  if (px.empty()) return false;
  const ScreenSize s = impl_->screen;
  // The surface borrows px, so px has to live until the PNG is written.
  SDL_Surface* surf =
      SDL_CreateRGBSurfaceWithFormatFrom(px.data(), s.width, s.height, 32, s.width * 4, SDL_PIXELFORMAT_ABGR8888);
  if (!surf) {
    log::error("render: screenshot \"", path, "\": ", SDL_GetError());
    return false;
  }
  // Written beside the target and renamed, so a reader never sees half a file.
  std::string tmp = path + ".tmp";
  int rc = IMG_SavePNG(surf, tmp.c_str());
  SDL_FreeSurface(surf);
  if (rc != 0) {
    log::error("render: cannot write screenshot \"", path, "\": ", IMG_GetError());
    std::error_code ec;
    std::filesystem::remove(tmp, ec);
    return false;
  }
  std::error_code ec;
  // The temporary file is in the target's directory, so the rename normally stays on one file
  // system and needs no copy.
  std::filesystem::rename(tmp, path, ec);
  if (ec) {
    log::error("render: cannot move screenshot into place at \"", path, "\": ", ec.message());
    std::filesystem::remove(tmp, ec);
    return false;
  }
  return true;
}

// --- Internal access -------------------------------------------------------------------------

namespace render_internal {
SDL_Renderer* sdl_renderer(RenderSystem& rs) { return render_impl(rs).renderer; }
SDL_Window* sdl_window(RenderSystem& rs) { return render_impl(rs).window; }

// Returns false without touching the frame when direct drawing is off or can_draw refuses, so the
// caller has to be ready to draw the quad another way.
bool copy_quad(RenderSystem& rs, SDL_Texture* texture, const SDL_Surface* pixels, const SDL_Vertex verts[4]) {
  RenderSystem::Impl& im = render_impl(rs);
  return im.direct_triangles && soft_raster::can_draw(im.renderer, im.surface) &&
         soft_raster::copy_quad(im.renderer, im.surface, texture, pixels, verts);
}
int texture_id(RenderSystem& rs, std::string_view path) { return render_impl(rs).texture(std::string(path), nullptr); }
// Look a texture up again by id rather than keeping the pointer: a runtime picture that changes
// size gets a new one under the same id.
SDL_Texture* texture_by_id(RenderSystem& rs, int id) {
  auto& t = render_impl(rs).textures;
  return id >= 0 && id < static_cast<int>(t.size()) ? t[id].tex : nullptr;
}
SDL_Texture* texture(RenderSystem& rs, std::string_view path) { return texture_by_id(rs, texture_id(rs, path)); }
void submit(RenderSystem& rs, const DrawList& list) { render_impl(rs).submit(list); }
TextureSource* texture_source(RenderSystem& rs) { return &render_impl(rs); }
}  // namespace render_internal

}  // namespace bc
