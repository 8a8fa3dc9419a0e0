/*
 * Turns placed UI elements into SDL draw calls: images, text, labels and views of scene renderers,
 * mapped by a ScreenMap from object space (y up) to screen pixels. Plain shapes and renderer views
 * go through a draw list, while sprites and text become textured polygons. Text is laid out in
 * pixels, then divided back into object units for placing. A frame runs as begin, the draw calls,
 * then end: begin advances the counter that stamps cached entries, and end drops stale textures by
 * those stamps. Until set_target supplies a renderer, the draw calls return at once.
 */
#include "engine/ui/ui_painter.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/render/draw_list.h"
#include "engine/render/sdl_access.h"
#include "engine/ui/image.h"
#include "engine/render/renderer.h"
#include "engine/ui/markup.h"
#include "engine/ui/renderer_view.h"
#include "engine/ui/text.h"
#include "engine/ui/text_layout.h"

namespace bc {
namespace {

using Poly = std::vector<Vec2>;

// Keeps the part of a convex polygon where dot(n, p) >= d.
Poly clip(const Poly& in, Vec2 n, float d) {
  Poly out;
  size_t k = in.size();
  for (size_t i = 0; i < k; ++i) {
    Vec2 a = in[i], b = in[(i + 1) % k];
    float da = Vec2::dot(n, a) - d, db = Vec2::dot(n, b) - d;
    if (da >= 0) out.push_back(a);
    // The edge crosses the line only when the signs differ, so da - db cannot be zero here. With
    // da = 3 and db = -1 the new point lies 3/4 of the way from a to b.
    if ((da >= 0) != (db >= 0)) out.push_back(a + (b - a) * (da / (da - db)));
  }
  return out;
}

Poly shape_outline(const Image& img, const LocalRect& r) {
  Vec2 lo = r.min, hi = r.max();
  if (img.shape == ImageShape::Circle) {
    constexpr int kSteps = 48;
    Poly p;
    Vec2 c = r.center(), h = r.size * 0.5f;
    for (int i = 0; i < kSteps; ++i) {
      float a = 2 * kPi * static_cast<float>(i) / kSteps;
      p.push_back({c.x + h.x * std::cos(a), c.y + h.y * std::sin(a)});
    }
    return p;
  }
  // Limited to half of each side, so the corner centres never pass one another; a radius of 30 on
  // a 100 by 40 rectangle becomes 20.
  float rad = std::min({img.corner_radius, r.size.x * 0.5f, r.size.y * 0.5f});
  if (img.shape == ImageShape::Rect || rad <= 0) return {{lo.x, lo.y}, {hi.x, lo.y}, {hi.x, hi.y}, {lo.x, hi.y}};
  constexpr int kCorner = 8;
  Poly p;
  const Vec2 centres[4] = {
      {hi.x - rad, lo.y + rad}, {hi.x - rad, hi.y - rad}, {lo.x + rad, hi.y - rad}, {lo.x + rad, lo.y + rad}};
  for (int c = 0; c < 4; ++c) {
    // Angles start at -90 degrees and advance a quarter turn per corner, in the same order as
    // centres. Both ends of each arc are emitted, and the straight sides are simply the gaps
    // between arcs.
    float start = -kPi / 2 + static_cast<float>(c) * kPi / 2;  // bottom-right corner first, anticlockwise
    for (int i = 0; i <= kCorner; ++i) {
      float a = start + (kPi / 2) * static_cast<float>(i) / kCorner;
      p.push_back({centres[c].x + rad * std::cos(a), centres[c].y + rad * std::sin(a)});
    }
  }
  return p;
}

}  // namespace

std::vector<std::vector<Vec2>> image_polygons(const Image& img, const LocalRect& r) {
  Poly shape = shape_outline(img, r);
  float amount = mathf::clamp01(img.fill_amount);
  switch (img.fill_method) {
    case FillMethod::None:
      return {shape};
    case FillMethod::Horizontal: {
      if (amount <= 0) return {};
      float w = r.size.x * amount;
      // The negated normal turns "at least" into "at most". For x from -50 to 50 and an amount of
      // 0.25, w is 25: origin 1 keeps x >= 25, any other origin keeps x <= -25.
      Poly p = img.fill_origin == 1 ? clip(shape, {1, 0}, r.max().x - w) : clip(shape, {-1, 0}, -(r.min.x + w));
      return {p};
    }
    case FillMethod::Vertical: {
      if (amount <= 0) return {};
      float h = r.size.y * amount;
      Poly p = img.fill_origin == 1 ? clip(shape, {0, 1}, r.max().y - h) : clip(shape, {0, -1}, -(r.min.y + h));
      return {p};
    }
    case FillMethod::Radial: {
      if (amount <= 0) return {};
      if (amount >= 1) return {shape};
      static constexpr float kStart[4] = {-90, 0, 90, 180};  // bottom, right, top, left
      // The double modulo keeps the index in 0 to 3 for negative origins too: -1 gives 3.
      float start = kStart[((img.fill_origin % 4) + 4) % 4];
      float sweep = 360.0f * amount;
      // The filled wedge, anticlockwise from a0 to a0 + sweep.
      float a0 = img.fill_clockwise ? start - sweep : start;
      Vec2 c = r.center();
      std::vector<std::vector<Vec2>> out;
      // Two half-planes can only cut out a wedge of up to 180 degrees, so a larger sweep is drawn
      // in pieces: an amount of 0.75 gives 180 and then 90. The small tolerance keeps rounding
      // from adding a sliver at the end.
      for (float done = 0; done < sweep - 1e-4f;) {
        float piece = std::min(180.0f, sweep - done);
        float from = (a0 + done) * kDeg2Rad, to = (a0 + done + piece) * kDeg2Rad;
        Vec2 d0{std::cos(from), std::sin(from)}, d1{std::cos(to), std::sin(to)};
        // Left of d0 and right of d1, both through the centre.
        Vec2 n0{-d0.y, d0.x}, n1{d1.y, -d1.x};
        Poly p = clip(clip(shape, n0, Vec2::dot(n0, c)), n1, Vec2::dot(n1, c));
        if (p.size() >= 3) out.push_back(std::move(p));
        done += piece;
      }
      return out;
    }
  }
  return {shape};
}

struct UiPainter::Impl {
  RenderSystem* rs = nullptr;
  SDL_Renderer* r = nullptr;
  // Advanced by begin; cached textures and layouts store it as the time of their last use.
  uint64_t frame = 0;
  DrawList shapes;

  struct TextTex {
    SDL_Texture* tex = nullptr;
    SDL_Surface* pixels = nullptr;  // the texture's content, for copies straight into the frame
    int w = 0, h = 0;
    uint64_t used = 0;
  };
  // Keyed by bold, pixel size and string, without colour. Map nodes stay in place, so a TextTex
  // pointer remains valid while other strings are added, until its own entry is erased.
  std::map<std::tuple<bool, int, std::string>, TextTex> text_cache;
  SDL_Renderer* cache_owner = nullptr;

  // Laid-out texts: measuring (and a best fit's search over sizes) shapes the string through
  // the font several times, so a banner cost half a millisecond a frame while unchanged. The
  // key holds everything the layout reads.
  struct LayoutKey {
    std::string text;
    bool rich = false, bold = false, best_fit = false, wrap = false;
    // A best fit fills min_px and max_px, other texts fill px; the unused ones stay zero so that
    // they cannot split equal keys.
    int min_px = 0, max_px = 0, px = 0;
    float box_x = 0, box_y = 0, line_spacing = 0;
    // A field added to the key must be listed here as well, or texts that differ only in it would
    // share one layout.
    auto tie() const {
      return std::tie(text, rich, bold, best_fit, wrap, min_px, max_px, px, box_x, box_y, line_spacing);
    }
    bool operator<(const LayoutKey& o) const { return tie() < o.tie(); }
  };
  struct KeptLayout {
    TextLayout layout;
    uint64_t used = 0;
  };
  // Holds only strings and measurements, nothing tied to a renderer, so it survives a change of
  // target.
  std::map<LayoutKey, KeptLayout> layouts;
  static constexpr size_t kMaxLayouts = 256;

  ~Impl() { clear(); }

  void clear() {
    for (auto& [k, t] : text_cache) release(t);
    text_cache.clear();
  }

  // Frees both copies and resets the entry, so releasing it again does nothing.
  static void release(TextTex& t) {
    if (t.tex) SDL_DestroyTexture(t.tex);
    if (t.pixels) SDL_FreeSurface(t.pixels);
    t = {};
  }

  static SDL_Color to_sdl(Color c) {
    auto u = [](float v) { return static_cast<Uint8>(std::lround(mathf::clamp01(v) * 255.0f)); };
    return {u(c.r), u(c.g), u(c.b), u(c.a)};
  }

  void fill_polygon(const Poly& p, const ScreenMap& map, Color c, SDL_Texture* tex, const LocalRect& uv_rect,
                    TextTex* text = nullptr) {
    if (p.size() < 3) return;
    std::vector<SDL_Vertex> v;
    v.reserve(p.size());
    SDL_Color col = to_sdl(c);
    for (Vec2 q : p) {
      Vec2 s = map.apply(q);
      // Clamped: a corner on the rectangle's edge can come out an ulp past 1, and SDL then
      // refuses the whole polygon (a short right-aligned text vanished at some screen sizes).
      float u = uv_rect.size.x != 0 ? mathf::clamp01((q.x - uv_rect.min.x) / uv_rect.size.x) : 0;
      // Texture rows run downwards while object space runs up, hence the flip: the rectangle's top
      // edge gets 0 and its bottom edge 1.
      float t = uv_rect.size.y != 0 ? mathf::clamp01(1.0f - (q.y - uv_rect.min.y) / uv_rect.size.y) : 0;
      v.push_back({{s.x, s.y}, col, {u, t}});
    }
    // A glyph run at its own size is a plain copy: straight into the frame when possible.
    if (text && text->pixels && v.size() == 4 && render_internal::copy_quad(*rs, tex, text->pixels, v.data())) return;
    // A triangle fan around the first point, which covers the polygon exactly because it is
    // convex. Four points give 0,1,2 and 0,2,3.
    std::vector<int> idx;
    for (size_t i = 1; i + 1 < p.size(); ++i) {
      idx.push_back(0);
      idx.push_back(static_cast<int>(i));
      idx.push_back(static_cast<int>(i + 1));
    }
    SDL_RenderGeometry(r, tex, v.data(), static_cast<int>(v.size()), idx.data(), static_cast<int>(idx.size()));
  }

  // Shapes go through the render room's draw list for their smooth edges.
  void fill_shape(const Poly& p, const ScreenMap& map, Color c) {
    if (p.size() < 3) return;
    std::vector<Vec2> pts;
    pts.reserve(p.size());
    for (Vec2 q : p) pts.push_back(map.apply(q));
    shapes.clear();
    shapes.fill(pts, nullptr, c);
    render_internal::submit(*rs, shapes);
  }

  // Finds or renders one string. Null means there is nothing to draw: an empty string, no font, or
  // a failed render or texture.
  TextTex* text_texture(const std::string& s, bool bold, int px) {
    auto key = std::make_tuple(bold, px, s);
    auto it = text_cache.find(key);
    if (it != text_cache.end()) {
      it->second.used = frame;
      return it->second.tex ? &it->second : nullptr;
    }
    TextTex t;
    t.used = frame;
    auto* font = static_cast<TTF_Font*>(fonts::handle(bold, px));
    if (font && !s.empty()) {
      // Rendered in white because the vertex colour multiplies the texture, so one texture serves
      // every text colour and the shadow.
      SDL_Surface* surf = TTF_RenderUTF8_Blended(font, s.c_str(), SDL_Color{255, 255, 255, 255});
      if (surf) {
        t.tex = SDL_CreateTextureFromSurface(r, surf);
        t.w = surf->w;
        t.h = surf->h;
        // The surface is kept for direct copying only in this pixel format; the entry then owns it
        // and release frees it. Otherwise it is freed right here.
        if (t.tex && surf->format->format == SDL_PIXELFORMAT_ARGB8888)
          t.pixels = surf;
        else
          SDL_FreeSurface(surf);
        if (t.tex) SDL_SetTextureBlendMode(t.tex, SDL_BLENDMODE_BLEND);
      }
    }
    // Failures are stored too, with a null texture, so the same string is not rendered again on
    // each draw while its entry lasts.
    auto [ins, _] = text_cache.emplace(key, t);
    return ins->second.tex ? &ins->second : nullptr;
  }

  // Returns the cached layout for this text, box and scale, building it on a miss. The reference
  // points into layouts, so it must not be held across a later call, which may evict that entry.
  const TextLayout& laid_out(const Text& t, Vec2 box, float ppu) {
    LayoutKey key;
    key.text = t.text;
    key.rich = t.rich_text;
    key.bold = t.bold;
    key.best_fit = t.best_fit;
    key.wrap = t.wrap;
    key.line_spacing = t.line_spacing;
    key.box_x = box.x;
    key.box_y = box.y;
    if (t.best_fit) {
      // Sizes are rounded to whole pixels before the lookup, so scales that round alike give the
      // same size: 14 at a ppu of 1.5 is 21.
      key.min_px = static_cast<int>(std::lround(t.min_size * ppu));
      key.max_px = static_cast<int>(std::lround(t.max_size * ppu));
    } else {
      key.px = static_cast<int>(std::lround(static_cast<float>(t.font_size) * ppu));
    }
    auto it = layouts.find(key);
    if (it == layouts.end()) {
      std::vector<TextRun> runs =
          t.rich_text ? parse_color_markup(t.text) : std::vector<TextRun>{{t.text, std::nullopt}};
      int px = t.best_fit ? best_fit_px(runs, t.bold, key.min_px, key.max_px, box, t.wrap, t.line_spacing) : key.px;
      KeptLayout kept;
      // A width of 0 turns wrapping off. A size that rounds to zero leaves the default layout,
      // whose font_px of 0 makes draw_text stop.
      if (px > 0) kept.layout = layout_text(runs, px, t.bold, t.wrap ? box.x : 0.0f, t.line_spacing);
      // Evicting before the insert keeps the table at kMaxLayouts at most, and the new entry
      // cannot be the one dropped.
      if (layouts.size() >= kMaxLayouts) drop_oldest_layout();
      it = layouts.emplace(std::move(key), std::move(kept)).first;
    }
    it->second.used = frame;
    return it->second.layout;
  }

  // A linear search for the smallest stamp, run only when a new layout meets a full table.
  void drop_oldest_layout() {
    auto oldest = std::min_element(layouts.begin(), layouts.end(),
                                   [](const auto& a, const auto& b) { return a.second.used < b.second.used; });
    if (oldest != layouts.end()) layouts.erase(oldest);
  }

  // Old text textures go once the cache is large: a counter showing a new number each frame
  // would otherwise keep every number it ever showed.
  void trim() {
    if (text_cache.size() < 512) return;
    for (auto it = text_cache.begin(); it != text_cache.end();) {
      // Stamps never exceed frame, so the unsigned difference cannot wrap. Entries used within the
      // last 60 frames stay, even if the cache then remains above its threshold.
      if (frame - it->second.used > 60) {
        release(it->second);
        it = text_cache.erase(it);
      } else {
        ++it;
      }
    }
  }

  // Draws laid-out lines with their top-left corner at top_left (object space, y up).
  void draw_lines(const TextLayout& l, const ScreenMap& map, Vec2 top_left, float block_width, TextAnchor align,
                  float ppu, bool bold, Color base, bool one_colour = false) {
    int col = static_cast<int>(align) % 3;  // 0 left, 1 centre, 2 right
    for (size_t i = 0; i < l.lines.size(); ++i) {
      const TextLine& line = l.lines[i];
      float lx = top_left.x;
      // Line widths are in pixels and the block in object units. A 150 px line at a ppu of 1.5 is
      // 100 units wide, so in a block of 200 it starts 50 in.
      if (col == 1) lx += (block_width - line.width / ppu) * 0.5f;
      if (col == 2) lx += block_width - line.width / ppu;
      float top = top_left.y - static_cast<float>(i) * l.line_height / ppu;
      for (const TextSegment& seg : line.segments) {
        TextTex* t = text_texture(seg.text, bold, l.font_px);
        if (!t) continue;
        Color c = base;
        // A markup colour replaces the base colour but still takes its alpha, so coloured words
        // fade with the rest. With one_colour, as for a shadow, markup is ignored.
        if (seg.color && !one_colour) c = {seg.color->r, seg.color->g, seg.color->b, seg.color->a * base.a};
        // The quad takes its size from the rendered texture, not from seg.width. A map that scales
        // by the same ppu brings it back to the texture's own pixel size, which suits the plain
        // copy in fill_polygon.
        float x0 = lx + seg.x / ppu, w = static_cast<float>(t->w) / ppu, h = static_cast<float>(t->h) / ppu;
        Poly quad{{x0, top - h}, {x0 + w, top - h}, {x0 + w, top}, {x0, top}};
        fill_polygon(quad, map, c, t->tex, LocalRect{{x0, top - h}, {w, h}}, t);
      }
    }
  }
};

UiPainter::UiPainter() : impl_(std::make_unique<Impl>()) {}
UiPainter::~UiPainter() = default;

void UiPainter::set_target(RenderSystem* rs) {
  SDL_Renderer* r = rs ? render_internal::sdl_renderer(*rs) : nullptr;
  // Setting the same renderer again keeps the cached textures.
  if (r != impl_->cache_owner) {
    impl_->clear();  // text textures belong to one renderer
    impl_->cache_owner = r;
  }
  impl_->rs = rs;
  impl_->r = r;
}

bool UiPainter::has_target() const { return impl_->r != nullptr; }

void UiPainter::begin() {
  ++impl_->frame;
  if (impl_->r) SDL_SetRenderDrawBlendMode(impl_->r, SDL_BLENDMODE_BLEND);
}

// Trimming waits until drawing is over, when no TextTex pointer from this frame is still in use.
void UiPainter::end() { impl_->trim(); }

// Without a sprite the shape is filled with the colour. A sprite is stretched over the whole
// rectangle and cut by the fill, so a half-filled bar shows half the picture, not a squeezed one.
// A sprite whose texture is not found draws nothing.
void UiPainter::draw_image(const Image& img, const ScreenMap& map, const LocalRect& rect, Color c) {
  if (!impl_->r) return;
  if (img.sprite.empty()) {
    for (const auto& p : image_polygons(img, rect)) impl_->fill_shape(p, map, c);
    return;
  }
  SDL_Texture* tex = render_internal::texture(*impl_->rs, resources::strip_ref(img.sprite));
  if (!tex) return;
  for (const auto& p : image_polygons(img, rect)) impl_->fill_polygon(p, map, c, tex, rect);
}

void UiPainter::draw_renderers(const RendererView& v, const ScreenMap& map, const LocalRect& rect, Color c) {
  Rect world;
  GameObject* src = v.source.get();
  if (!impl_->r || !src || !v.source_bounds(world)) return;
  std::vector<Renderer*> rs;
  for (Renderer* r : src->get_components_in_children<Renderer>(true))
    if (r->enabled()) rs.push_back(r);
  // Draw order is sorting layer, then order in layer, then creation, so later ones cover earlier
  // ones.
  std::stable_sort(rs.begin(), rs.end(), [](const Renderer* a, const Renderer* b) {
    if (a->sorting_layer_index() != b->sorting_layer_index())
      return a->sorting_layer_index() < b->sorting_layer_index();
    if (a->order_in_layer != b->order_in_layer) return a->order_in_layer < b->order_in_layer;
    return a->creation_index() < b->creation_index();
  });
  // The element's screen box, and the scale that fits the sprites in it.
  Vec2 lo = map.apply(rect.min), hi = map.apply(rect.max());
  // The map usually flips y, which makes one difference negative; hence the absolute values.
  Vec2 box{std::fabs(hi.x - lo.x), std::fabs(hi.y - lo.y)};
  Vec2 centre = (lo + hi) * 0.5f;
  Vec2 size = world.size();
  // The margin is a fraction taken from both sides: 0.1 leaves 0.8 of the box, and 0.5 or more
  // leaves nothing, so the check on ppu below returns.
  float keep = std::max(0.0f, 1.0f - 2.0f * v.margin);
  // The smaller ratio keeps the proportions: a 4 by 1 source in a 200 by 100 box at 0.8 gives
  // min(40, 80) = 40. An axis of no size yields 1e6 so that the other decides; if both have none,
  // the upper limit below rejects the result.
  float ppu = std::min(size.x > 0 ? box.x * keep / size.x : 1e6f, size.y > 0 ? box.y * keep / size.y : 1e6f);
  if (!(ppu > 0) || ppu > 1e5f) return;
  View view;
  view.centre = world.centre();
  view.pixels_per_unit = ppu;
  // A screen whose middle is the element's centre: View maps its centre to the screen's middle.
  view.screen = {static_cast<int>(std::lround(centre.x * 2)), static_cast<int>(std::lround(centre.y * 2))};
  view.textures = render_internal::texture_source(*impl_->rs);
  impl_->shapes.clear();
  for (const Renderer* r : rs) r->draw(impl_->shapes, view);
  // The tint is multiplied into the finished vertices, on top of the colours the renderers chose;
  // white would change nothing and is skipped.
  if (c != Color::white()) {
    auto& verts = const_cast<std::vector<DrawVertex>&>(impl_->shapes.vertices());
    auto mul = [](uint8_t b, float f) { return static_cast<uint8_t>(std::lround(b * mathf::clamp01(f))); };
    for (DrawVertex& d : verts) {
      d.r = mul(d.r, c.r);
      d.g = mul(d.g, c.g);
      d.b = mul(d.b, c.b);
      d.a = mul(d.a, c.a);
    }
  }
  render_internal::submit(*impl_->rs, impl_->shapes);
}

// The box is scaled to pixels for the layout, and the resulting height is divided by ppu again to
// place the block in the rectangle.
void UiPainter::draw_text(const Text& t, const ScreenMap& map, const LocalRect& rect, Color c, float ppu) {
  if (!impl_->r || t.text.empty() || ppu <= 0) return;
  const TextLayout& l = impl_->laid_out(t, rect.size * ppu, ppu);
  if (l.font_px <= 0) return;
  float h = l.height / ppu;
  int row = static_cast<int>(t.alignment) / 3;  // 0 upper, 1 middle, 2 lower
  // y grows upwards and lines run down from top. For a rectangle from -50 to 50 and a block 40
  // high, top is 50, 20 or -10; a block taller than the rectangle runs past it.
  float top = row == 0 ? rect.max().y : row == 1 ? rect.center().y + h * 0.5f : rect.min.y + h;
  // The shadow is drawn first so that the text covers it.
  if (t.shadow.a > 0) {
    Color shade = t.shadow;
    shade.a *= c.a;  // fades with the text
    impl_->draw_lines(l, map, Vec2{rect.min.x, top} + t.shadow_offset, rect.size.x, t.alignment, ppu, t.bold, shade,
                      true);
  }
  impl_->draw_lines(l, map, {rect.min.x, top}, rect.size.x, t.alignment, ppu, t.bold, c);
}

void UiPainter::draw_label(const ui::OverlayLabel& lab) {
  if (!impl_->r || lab.text.empty() || lab.font_size <= 0) return;
  // Laid out anew on each call, outside the layout cache; the glyph textures still come from the
  // text cache.
  TextLayout l = layout_text({{lab.text, std::nullopt}}, lab.font_size, false, 0.0f);
  // Pixels with y up from the label's corner.
  ScreenMap map{{static_cast<float>(lab.x), static_cast<float>(lab.y)}, {1, 0}, {0, -1}};
  impl_->draw_lines(l, map, {0, 0}, 0, TextAnchor::UpperLeft, 1, false, lab.colour);
}

}  // namespace bc
