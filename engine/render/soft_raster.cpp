#include "engine/render/soft_raster.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#if defined(__linux__)
#include <sched.h>
#endif

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace bc::soft_raster {
namespace {

// SDL's rasteriser works on whole pixels with one bit below: vertices are truncated to ints
// and doubled, pixel centres are odd. Past this many pixels from the origin its int sums
// could overflow, so such triangles stay with SDL.
constexpr float kMaxCoordinate = 8192.0f;

struct Point {
  int x, y;
};

int cross(Point a, Point b, int cx, int cy) { return (b.x - a.x) * (cy - a.y) - (b.y - a.y) * (cx - a.x); }

// The top-left fill rule: an edge shared by two triangles paints its pixels once.
bool top_left(Point a, Point b, bool clockwise) {
  if (clockwise) return (a.y == b.y && a.x < b.x) || b.y < a.y;
  return (a.y == b.y && b.x < a.x) || a.y < b.y;
}

bool same(SDL_Color a, SDL_Color b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

Uint32 argb(int r, int g, int b, int a) {
  return (static_cast<Uint32>(a) << 24) | (static_cast<Uint32>(r) << 16) | (static_cast<Uint32>(g) << 8) |
         static_cast<Uint32>(b);
}

// The blend of SDL's ARGB-onto-ARGB blitter (what a scratch surface is blitted with): each
// channel s·a/256 + d·(255−a)/256 rounded down, alpha taking 255 for a; a = 0 leaves the
// pixel, a = 255 replaces it.
Uint32 blend(Uint32 dst, Uint32 src) {
  const Uint32 a = src >> 24;
  if (a == 0) return dst;
  if (a == 255) return src;
  const Uint32 ia = 255 - a;
  auto ch = [&](int shift, Uint32 f) {
    Uint32 s = (src >> shift) & 0xff, d = (dst >> shift) & 0xff;
    return (((s * f) >> 8) + ((d * ia) >> 8)) << shift;
  };
  return ch(24, 255) | ch(16, a) | ch(8, a) | ch(0, a);
}

// A row of pixels set to one colour (most of an opaque shape's pixels go here).
void fill_span(Uint32* p, int n, Uint32 c) {
  int i = 0;
#if defined(__SSE2__)
  const __m128i v = _mm_set1_epi32(static_cast<int>(c));
  for (; i + 8 <= n; i += 8) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p + i), v);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p + i + 4), v);
  }
#endif
  for (; i < n; ++i) p[i] = c;
}

// A row of pixels blended with one colour (0 < alpha < 255).
void blend_span(Uint32* p, int n, Uint32 src) {
  const Uint32 a = src >> 24, ia = 255 - a;
  const Uint32 sb = ((src & 0xff) * a) >> 8, sg = (((src >> 8) & 0xff) * a) >> 8, sr = (((src >> 16) & 0xff) * a) >> 8,
               sa = (a * 255) >> 8;
  int i = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  const __m128i term =
      _mm_set_epi16(static_cast<short>(sa), static_cast<short>(sr), static_cast<short>(sg), static_cast<short>(sb),
                    static_cast<short>(sa), static_cast<short>(sr), static_cast<short>(sg), static_cast<short>(sb));
  const __m128i keep = _mm_set1_epi16(static_cast<short>(ia));
  for (; i + 4 <= n; i += 4) {
    __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    __m128i lo = _mm_unpacklo_epi8(d, zero), hi = _mm_unpackhi_epi8(d, zero);
    lo = _mm_add_epi16(_mm_srli_epi16(_mm_mullo_epi16(lo, keep), 8), term);
    hi = _mm_add_epi16(_mm_srli_epi16(_mm_mullo_epi16(hi, keep), 8), term);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p + i), _mm_packus_epi16(lo, hi));
  }
#endif
  for (; i < n; ++i) {
    const Uint32 d = p[i];
    p[i] = ((sa + (((d >> 24) & 0xff) * ia >> 8)) << 24) | ((sr + (((d >> 16) & 0xff) * ia >> 8)) << 16) |
           ((sg + (((d >> 8) & 0xff) * ia >> 8)) << 8) | (sb + ((d & 0xff) * ia >> 8));
  }
}

int64_t floor_div(int64_t a, int64_t b) {  // b > 0
  int64_t q = a / b;
  return (a % b != 0 && a < 0) ? q - 1 : q;
}

int floor_div32(int a, int b) {  // b > 0
  const int q = a / b;
  return (a % b != 0 && a < 0) ? q - 1 : q;
}

// One channel across a row: (w0·c0 + w1·c1 + w2·c2) / area rounded down, as SDL divides at
// every pixel, kept as quotient and remainder that only add (the weights step linearly).
struct Interpolated {
  int value;
  int64_t rest, step_value, step_rest, area;
  Interpolated(int64_t w0, int64_t w1, int64_t w2, int64_t s0, int64_t s1, int64_t s2, int c0, int c1, int c2,
               int64_t a)
      : area(a) {
    const int64_t n = w0 * c0 + w1 * c1 + w2 * c2, step = s0 * c0 + s1 * c1 + s2 * c2;
    value = static_cast<int>(n / a);  // the weights are >= 0 inside: truncation is the floor
    rest = n - value * a;
    step_value = floor_div(step, a);
    step_rest = step - step_value * a;
  }
  void next() {
    value += static_cast<int>(step_value);
    rest += step_rest;
    if (rest >= area) {
      rest -= area;
      ++value;
    }
  }
};

// Where one edge lets a row start or end: the x with w + step·x + bias >= 0 from one row to
// the next (w grows by `down`), kept as quotient and remainder so a row costs adds only.
class EdgeBound {
 public:
  EdgeBound() = default;
  EdgeBound(int w, int step, int down, int bias) : step_(step) {
    const int v = w + bias;
    if (step == 0) {
      zero_v_ = v;
      zero_down_ = down;
      return;
    }
    den_ = step > 0 ? step : -step;
    q_ = floor_div32(v, den_);
    r_ = v - q_ * den_;
    dq_ = floor_div32(down, den_);
    dr_ = down - dq_ * den_;
  }
  /// Narrows [lo, hi) for the current row.
  void apply(int& lo, int& hi) const {
    if (step_ == 0) {
      if (zero_v_ < 0) hi = lo;
    } else if (step_ > 0) {
      lo = std::max(lo, -q_);  // ceil(-v / step) = -floor(v / step)
    } else {
      hi = std::min(hi, q_ + 1);
    }
  }
  void next_row() {
    if (step_ == 0) {
      zero_v_ += zero_down_;
      return;
    }
    q_ += dq_;
    r_ += dr_;
    if (r_ >= den_) r_ -= den_, ++q_;
  }

 private:
  int step_ = 0, den_ = 1, q_ = 0, r_ = 0, dq_ = 0, dr_ = 0, zero_v_ = 0, zero_down_ = 0;
};

// The pixels a triangle is drawn into, with the rows and columns it may touch (the
// surface's clip rectangle, narrowed to a band of rows when drawn by bands).
struct Frame {
  void* pixels;
  int pitch, w, h;
  SDL_Rect clip;
  static Frame of(SDL_Surface* s) {
    Frame f{s->pixels, s->pitch, s->w, s->h, {}};
    SDL_GetClipRect(s, &f.clip);
    return f;
  }
};

// SDL's rasterising of one triangle (same bounding box, clipping, sample points, fill rule),
// handing over the covered run of each row with the edge weights at its first pixel.
class Raster {
 public:
  Raster(const Frame& dst, Point d0, Point d1, Point d2) : dst_(dst) {
    area = cross(d0, d1, d2.x, d2.y);
    if (area == 0) return;
    const int min_y = std::min({d0.y, d1.y, d2.y}), max_y = std::max({d0.y, d1.y, d2.y});
    // Most triangles miss a band of rows: told before anything else is worked out.
    if ((min_y >> 1) >= dst.clip.y + dst.clip.h || (min_y >> 1) + ((max_y - min_y) >> 1) <= dst.clip.y) return;
    const int min_x = std::min({d0.x, d1.x, d2.x}), max_x = std::max({d0.x, d1.x, d2.x});
    box_ = {min_x >> 1, min_y >> 1, (max_x - min_x) >> 1, (max_y - min_y) >> 1};
    const SDL_Rect whole{0, 0, dst.w, dst.h};
    if (!SDL_IntersectRect(&box_, &whole, &box_) || !SDL_IntersectRect(&box_, &dst.clip, &box_)) return;
    const bool clockwise = area > 0;
    area = std::abs(area);
    const int s = clockwise ? 1 : -1;
    step0 = s * (d1.y - d2.y) * 2, step1 = s * (d2.y - d0.y) * 2, step2 = s * (d0.y - d1.y) * 2;
    down0_ = s * (d2.x - d1.x) * 2, down1_ = s * (d0.x - d2.x) * 2, down2_ = s * (d1.x - d0.x) * 2;
    const int px = box_.x * 2 + 1, py = box_.y * 2 + 1;
    row0_ = s * cross(d1, d2, px, py), row1_ = s * cross(d2, d0, px, py), row2_ = s * cross(d0, d1, px, py);
    bias0_ = top_left(d1, d2, clockwise) ? 0 : -1;
    bias1_ = top_left(d2, d0, clockwise) ? 0 : -1;
    bias2_ = top_left(d0, d1, clockwise) ? 0 : -1;
    visible_ = true;
  }

  [[nodiscard]] bool visible() const { return visible_; }

  /// f(pixels of the row from its first covered pixel, count, w0, w1, w2 there).
  template <class F>
  void spans(F&& f) const {
    auto* base = static_cast<Uint8*>(dst_.pixels);
    int row0 = row0_, row1 = row1_, row2 = row2_;
    EdgeBound e0(row0, step0, down0_, bias0_), e1(row1, step1, down1_, bias1_), e2(row2, step2, down2_, bias2_);
    for (int y = 0; y < box_.h;
         ++y, row0 += down0_, row1 += down1_, row2 += down2_, e0.next_row(), e1.next_row(), e2.next_row()) {
      int lo = 0, hi = box_.w;
      e0.apply(lo, hi);
      e1.apply(lo, hi);
      e2.apply(lo, hi);
      if (lo >= hi) continue;
      auto* line = reinterpret_cast<Uint32*>(base + static_cast<ptrdiff_t>(box_.y + y) * dst_.pitch) + box_.x + lo;
      f(line, hi - lo, row0 + static_cast<int64_t>(step0) * lo, row1 + static_cast<int64_t>(step1) * lo,
        row2 + static_cast<int64_t>(step2) * lo);
    }
  }

  int area = 0, step0 = 0, step1 = 0, step2 = 0;

 private:
  const Frame& dst_;
  SDL_Rect box_{};
  int down0_ = 0, down1_ = 0, down2_ = 0, row0_ = 0, row1_ = 0, row2_ = 0, bias0_ = 0, bias1_ = 0, bias2_ = 0;
  bool visible_ = false;
};

// One triangle as SDL_SW_FillTriangle paints it (colours interpolated as SDL does), visiting
// only the covered pixels of each row.
void fill_triangle(const Frame& dst, Point d0, Point d1, Point d2, bool blended, SDL_Color c0, SDL_Color c1,
                   SDL_Color c2) {
  const bool uniform = same(c0, c1) && same(c1, c2);
  if (uniform && blended && c0.a == 0) return;
  const Raster t(dst, d0, d1, d2);
  if (!t.visible()) return;
  const Uint32 flat = argb(c0.r, c0.g, c0.b, c0.a);
  if (uniform) {
    t.spans([&](Uint32* line, int count, int64_t, int64_t, int64_t) {
      if (!blended || c0.a == 255)
        fill_span(line, count, flat);
      else
        blend_span(line, count, flat);
    });
    return;
  }
  if (c0.r == c1.r && c1.r == c2.r && c0.g == c1.g && c1.g == c2.g && c0.b == c1.b && c1.b == c2.b) {
    // A feathered rim: one colour fading out, only alpha varies (the interpolation of a
    // constant gives the constant).
    const Uint32 rgb = argb(c0.r, c0.g, c0.b, 0);
    t.spans([&](Uint32* line, int count, int64_t w0, int64_t w1, int64_t w2) {
      Interpolated a(w0, w1, w2, t.step0, t.step1, t.step2, c0.a, c1.a, c2.a, t.area);
      for (int x = 0; x < count; ++x, a.next()) {
        const Uint32 c = rgb | (static_cast<Uint32>(a.value) << 24);
        line[x] = blended ? blend(line[x], c) : c;
      }
    });
    return;
  }
  t.spans([&](Uint32* line, int count, int64_t w0, int64_t w1, int64_t w2) {
    Interpolated r(w0, w1, w2, t.step0, t.step1, t.step2, c0.r, c1.r, c2.r, t.area);
    Interpolated g(w0, w1, w2, t.step0, t.step1, t.step2, c0.g, c1.g, c2.g, t.area);
    Interpolated b(w0, w1, w2, t.step0, t.step1, t.step2, c0.b, c1.b, c2.b, t.area);
    Interpolated a(w0, w1, w2, t.step0, t.step1, t.step2, c0.a, c1.a, c2.a, t.area);
    for (int x = 0; x < count; ++x) {
      const Uint32 c = argb(r.value, g.value, b.value, a.value);
      line[x] = blended ? blend(line[x], c) : c;
      r.next(), g.next(), b.next(), a.next();
    }
  });
}

bool to_point(const SDL_FPoint& f, Point& p) {
  if (!(std::fabs(f.x) < kMaxCoordinate) || !(std::fabs(f.y) < kMaxCoordinate)) return false;
  p = {static_cast<int>(f.x) * 2, static_cast<int>(f.y) * 2};
  return true;
}

struct Queued {
  Point p[3];
  SDL_Color c[3];
  bool blended;
  int top, bottom;  // the rows of its bounding box, [top, bottom)
};

Queued queued(const Point p[3], const SDL_Color c[3], bool blended) {
  const int min_y = std::min({p[0].y, p[1].y, p[2].y}), max_y = std::max({p[0].y, p[1].y, p[2].y});
  return {{p[0], p[1], p[2]}, {c[0], c[1], c[2]}, blended, min_y >> 1, (min_y >> 1) + ((max_y - min_y) >> 1)};
}

// Pixels covered, as a measure of the work a triangle is (corners in half pixels).
int64_t pixel_area(const Point p[3]) {
  return std::abs(static_cast<int64_t>(p[1].x - p[0].x) * (p[2].y - p[0].y) -
                  static_cast<int64_t>(p[1].y - p[0].y) * (p[2].x - p[0].x)) /
         8;
}

}  // namespace

struct Bands::State {
  int count = 1;  // threads, the caller's included
  int split = 1;  // bands of rows: more than threads, so a thread the system holds back keeps little
  Frame frame{};
  std::vector<Queued> queue;
  int64_t area = 0;  // pixels the queued triangles cover
  std::vector<std::thread> threads;
  std::mutex m;
  std::condition_variable wake, done;
  uint32_t generation = 0;  // guarded by m
  bool stop = false;        // guarded by m
  // The next band to take: the generation in the high half, so a thread waking late takes
  // nothing of a later list.
  std::atomic<uint64_t> next{0};
  std::atomic<int> finished{0};

  // Band k's rows, the frame's clip narrowed to them.
  void draw_band(int k) const {
    Frame f = frame;
    const int top = frame.clip.y, h = frame.clip.h;
    const int y0 = top + h * k / split, y1 = top + h * (k + 1) / split;
    f.clip.y = y0;
    f.clip.h = y1 - y0;
    if (f.clip.h <= 0) return;
    for (const Queued& q : queue)
      if (q.top < y1 && q.bottom > y0) fill_triangle(f, q.p[0], q.p[1], q.p[2], q.blended, q.c[0], q.c[1], q.c[2]);
  }

  // Takes bands of generation `gen` until none is left.
  void take_bands(uint32_t gen) {
    uint64_t v = next.load(std::memory_order_acquire);
    for (;;) {
      if (static_cast<uint32_t>(v >> 32) != gen || static_cast<int>(v & 0xffffffffu) >= split) return;
      if (!next.compare_exchange_weak(v, v + 1, std::memory_order_acq_rel)) continue;
      draw_band(static_cast<int>(v & 0xffffffffu));
      if (finished.fetch_add(1, std::memory_order_acq_rel) + 1 == split) {
        std::lock_guard lock(m);
        done.notify_one();
      }
      v = next.load(std::memory_order_acquire);
    }
  }

  void work() {
    uint32_t seen = 0;
    for (;;) {
      {
        std::unique_lock lock(m);
        wake.wait(lock, [&] { return stop || generation != seen; });
        if (stop) return;
        seen = generation;
      }
      take_bands(seen);
    }
  }

  // The caller waits for bands other threads are drawing: briefly awake (a caller that sleeps
  // or yields may wait long for the system to run it again on a busy machine), then asleep.
  void wait_all() {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::microseconds(500);
    for (int i = 0; finished.load(std::memory_order_acquire) < split; ++i) {
      if (i % 64 == 63 && std::chrono::steady_clock::now() > give_up) {
        std::unique_lock lock(m);
        done.wait(lock, [&] { return finished.load(std::memory_order_acquire) == split; });
        return;
      }
#if defined(__SSE2__)
      _mm_pause();
#endif
    }
  }
};

Bands::Bands(int count) : state_(std::make_unique<State>()) {
  state_->count = std::clamp(count, 1, 16);
  state_->split = state_->count == 1 ? 1 : state_->count * 2;
  for (int i = 1; i < state_->count; ++i) state_->threads.emplace_back([s = state_.get()] { s->work(); });
}

Bands::~Bands() {
  {
    std::lock_guard lock(state_->m);
    state_->stop = true;
  }
  state_->wake.notify_all();
  for (std::thread& t : state_->threads) t.join();
}

int Bands::count() const { return state_->count; }

void Bands::flush() {
  State& s = *state_;
  if (s.queue.empty()) return;
  // Filling less than one and a half frames costs less on this thread than waking the others
  // and handing them the rows (same pixels either way): the end panel's shade and boxes stay
  // here; the busiest crash lists fill the frame several times over.
  const int64_t worth_banding = static_cast<int64_t>(s.frame.clip.w) * s.frame.clip.h * 3 / 2;
  const int64_t area = s.area;
  s.area = 0;
  if (s.count == 1 || area < worth_banding) {
    for (const Queued& q : s.queue) fill_triangle(s.frame, q.p[0], q.p[1], q.p[2], q.blended, q.c[0], q.c[1], q.c[2]);
    s.queue.clear();
    return;
  }
  uint32_t gen = 0;
  {
    std::lock_guard lock(s.m);
    gen = ++s.generation;
    s.finished.store(0, std::memory_order_relaxed);
    s.next.store(static_cast<uint64_t>(gen) << 32, std::memory_order_release);
  }
  s.wake.notify_all();
  s.take_bands(gen);
  s.wait_all();
  s.queue.clear();
}

int Bands::fitting(int most) {
  int cores = static_cast<int>(std::thread::hardware_concurrency());
#if defined(__linux__)
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) cores = CPU_COUNT(&set);
#endif
  return std::clamp(cores, 1, std::max(1, most));
}

namespace {

class Drawer {
 public:
  Drawer(SDL_Renderer* r, SDL_Surface* target, const SDL_Vertex* v, int n, Bands* bands = nullptr)
      : r_(r), target_(target), v_(v), n_(n), bands_(bands), queue_(bands ? &bands->state() : nullptr) {
    if (queue_) {
      const Frame f = Frame::of(target);
      const Frame& q = queue_->frame;
      if (!queue_->queue.empty() &&
          (q.pixels != f.pixels || q.pitch != f.pitch || q.w != f.w || q.h != f.h || !SDL_RectEquals(&q.clip, &f.clip)))
        flush_bands();
      queue_->frame = f;
    }
  }

  void triangle(const int k[3], SDL_BlendMode mode) {
    Point p[3];
    if (to_point(v_[k[0]].position, p[0]) && to_point(v_[k[1]].position, p[1]) && to_point(v_[k[2]].position, p[2])) {
      const bool blended = mode != SDL_BLENDMODE_NONE;
      if (queue_) {
        const SDL_Color c[3] = {v_[k[0]].color, v_[k[1]].color, v_[k[2]].color};
        queue_->queue.push_back(queued(p, c, blended));
        queue_->area += pixel_area(p);
        return;
      }
      fill_triangle(Frame::of(target_), p[0], p[1], p[2], blended, v_[k[0]].color, v_[k[1]].color, v_[k[2]].color);
      return;
    }
    // Far off the frame: SDL's own arithmetic decides, whatever it does there.
    flush_bands();
    SDL_SetRenderDrawBlendMode(r_, mode);
    SDL_RenderGeometry(r_, nullptr, v_, n_, k, 3);
    SDL_RenderFlush(r_);
  }

  void rectangle(const SDL_FRect& d, SDL_Color c) {
    flush_bands();
    SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(r_, c.r, c.g, c.b, c.a);
    SDL_RenderFillRectF(r_, &d);
    SDL_RenderFlush(r_);
  }

  [[nodiscard]] const SDL_FPoint& at(int k) const { return v_[k].position; }
  [[nodiscard]] const SDL_Color& colour(int k) const { return v_[k].color; }

 private:
  SDL_Renderer* r_;
  void flush_bands() {
    if (bands_) bands_->flush();
  }

  SDL_Surface* target_;
  const SDL_Vertex* v_;
  int n_;
  Bands* bands_;
  Bands::State* queue_;
};

// SDL's software path looks at each triangle with the one before: two sharing an edge that
// make an upright rectangle of one colour become a filled rectangle (always blended), which
// also leaves the renderer blending for the triangles after it. Returns the rectangle's
// corners in a and b when the pair qualifies.
bool upright_quad(const Drawer& d, const int prev[3], const int k[3], int& a_out, int& b_out) {
  int shared = 0;
  for (int j = 0; j < 3; ++j)
    if (prev[j] == k[0] || prev[j] == k[1] || prev[j] == k[2]) ++shared;
  if (shared != 2) return false;
  const float x0 = d.at(k[0]).x, y0 = d.at(k[0]).y, x1 = d.at(k[1]).x, y1 = d.at(k[1]).y;
  const float x2 = d.at(k[2]).x, y2 = d.at(k[2]).y;
  int a, b, c, c2;
  if (x0 <= x1 && y0 <= y1)
    a = (x0 <= x2 && y0 <= y2) ? k[0] : k[2];
  else
    a = (x1 <= x2 && y1 <= y2) ? k[1] : k[2];
  if (x0 >= x1 && y0 >= y1)
    b = (x0 >= x2 && y0 >= y2) ? k[0] : k[2];
  else
    b = (x1 >= x2 && y1 >= y2) ? k[1] : k[2];
  c = (k[0] != a && k[0] != b) ? k[0] : (k[1] != a && k[1] != b) ? k[1] : k[2];
  c2 = (prev[0] != a && prev[0] != b) ? prev[0] : (prev[1] != a && prev[1] != b) ? prev[1] : prev[2];
  const SDL_FPoint pa = d.at(a), pb = d.at(b);
  auto corner = [&](int q) {
    const SDL_FPoint p = d.at(q);
    return (pa.x == p.x && pb.y == p.y) || (pa.y == p.y && pb.x == p.x);
  };
  if (!corner(c) || !corner(c2)) return false;
  const SDL_Color ca = d.colour(a);
  if (!same(ca, d.colour(b)) || !same(ca, d.colour(c)) || !same(ca, d.colour(c2))) return false;
  a_out = a;
  b_out = b;
  return true;
}

// The per-pixel blend SDL's generated blitter does when the copy is tinted or faded:
// modulation, then premultiplication, then the blend, each divided by 255.
const Uint32* row_of(const SDL_Surface* s, int x, int y) {
  return reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + static_cast<ptrdiff_t>(y) * s->pitch) +
         x;
}

Uint32* row_of(SDL_Surface* s, int x, int y) {
  return reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + static_cast<ptrdiff_t>(y) * s->pitch) + x;
}

// A clear source pixel leaves the target as it is, whatever the colour.
Uint32 modulated(Uint32 s, Uint32 d, SDL_Color mod, bool colour, bool alpha) {
  Uint32 sa = s >> 24;
  if (alpha) sa = sa * mod.a / 255;
  if (sa == 0) return d;
  Uint32 sr = (s >> 16) & 0xff, sg = (s >> 8) & 0xff, sb = s & 0xff;
  if (colour) {
    sr = sr * mod.r / 255;
    sg = sg * mod.g / 255;
    sb = sb * mod.b / 255;
  }
  if (sa < 255) {
    sr = sr * sa / 255;
    sg = sg * sa / 255;
    sb = sb * sa / 255;
  }
  const Uint32 keep = 255 - sa;
  const Uint32 dr = sr + keep * ((d >> 16) & 0xff) / 255, dg = sg + keep * ((d >> 8) & 0xff) / 255,
               db = sb + keep * (d & 0xff) / 255, da = sa + keep * (d >> 24) / 255;
  return (da << 24) | (dr << 16) | (dg << 8) | db;
}

#if defined(__SSE2__)
// Four pixels at a time for the copies below, each pair of pixels as eight 16-bit lanes
// (blue, green, red, alpha, blue, ...), with the same integer steps as one pixel at a time.
namespace four {
inline __m128i alpha_lanes(__m128i x) {
  return _mm_shufflehi_epi16(_mm_shufflelo_epi16(x, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
}
// x / 255 rounded down, exact for every product of two bytes.
inline __m128i div255(__m128i x) {
  return _mm_srli_epi16(_mm_mulhi_epu16(x, _mm_set1_epi16(static_cast<short>(0x8081))), 7);
}
// The colour lanes from x, the alpha lanes 255.
inline __m128i colour_lanes_of(__m128i x) {
  return _mm_or_si128(_mm_and_si128(x, _mm_set_epi16(0, -1, -1, -1, 0, -1, -1, -1)),
                      _mm_set_epi16(255, 0, 0, 0, 255, 0, 0, 0));
}
inline bool all_clear(__m128i s) {
  return _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_srli_epi32(s, 24), _mm_setzero_si128())) == 0xffff;
}
}  // namespace four
#endif

void copy_modulated(const Uint32* src, Uint32* dst, int n, SDL_Color mod, bool colour, bool alpha) {
  int i = 0;
#if defined(__SSE2__)
  // A channel left as it is is one multiplied by 255 / 255; a clear pixel (after the fade)
  // comes out as the target's.
  const short mr = colour ? mod.r : 255, mg = colour ? mod.g : 255, mb = colour ? mod.b : 255, ma = alpha ? mod.a : 255;
  const __m128i by = _mm_set_epi16(ma, mr, mg, mb, ma, mr, mg, mb);
  const __m128i zero = _mm_setzero_si128(), full = _mm_set1_epi16(255);
  auto pair = [&](__m128i s, __m128i d) {
    const __m128i tinted = four::div255(_mm_mullo_epi16(s, by));
    const __m128i a = four::alpha_lanes(tinted);
    const __m128i premultiplied = four::div255(_mm_mullo_epi16(tinted, four::colour_lanes_of(a)));
    return _mm_add_epi16(premultiplied, four::div255(_mm_mullo_epi16(_mm_sub_epi16(full, a), d)));
  };
  for (; i + 4 <= n; i += 4) {
    const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
    if (four::all_clear(s)) continue;
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
    const __m128i out = _mm_packus_epi16(pair(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero)),
                                         pair(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), out);
  }
#endif
  for (; i < n; ++i)
    if (src[i] >> 24) dst[i] = modulated(src[i], dst[i], mod, colour, alpha);
}

// One textured triangle as SDL_SW_BlitTriangle paints it with blending on (its slow path):
// texture coordinates and colours interpolated by SDL's rule, then SDL's divide-by-255 blend.
// False, with nothing drawn, when SDL's int sums could overflow there.
bool blit_triangle(SDL_Surface* dst, const SDL_Surface* src, const Point d[3], Point s[3], const SDL_Color c[3]) {
  // SDL interpolates up to the largest coordinate included, so it takes one off.
  const int max_x = std::max({s[0].x, s[1].x, s[2].x}), min_x = std::min({s[0].x, s[1].x, s[2].x});
  const int max_y = std::max({s[0].y, s[1].y, s[2].y}), min_y = std::min({s[0].y, s[1].y, s[2].y});
  for (int k = 0; k < 3; ++k) {
    if (max_x > min_x && s[k].x == max_x) --s[k].x;
    if (max_y > min_y && s[k].y == max_y) --s[k].y;
  }
  const Frame frame = Frame::of(dst);
  const Raster t(frame, d[0], d[1], d[2]);
  if (!t.visible()) return true;
  const int64_t big = std::max(std::abs(static_cast<int64_t>(s[2].x)), std::abs(static_cast<int64_t>(s[2].y))) * t.area;
  if (big > 0x7fffffff || min_x < 0 || min_y < 0 || max_x > src->w || max_y > src->h) return false;
  const bool uniform = same(c[0], c[1]) && same(c[1], c[2]);
  bool colour = false, alpha = false;
  for (int k = 0; k < 3; ++k) {
    colour = colour || c[k].r != 255 || c[k].g != 255 || c[k].b != 255;
    alpha = alpha || c[k].a != 255;
  }
  t.spans([&](Uint32* line, int count, int64_t w0, int64_t w1, int64_t w2) {
    Interpolated u(w0, w1, w2, t.step0, t.step1, t.step2, s[0].x, s[1].x, s[2].x, t.area);
    Interpolated v(w0, w1, w2, t.step0, t.step1, t.step2, s[0].y, s[1].y, s[2].y, t.area);
    if (uniform) {
      // The row's texels first, then blended as a copy is (four pixels at a time).
      static thread_local std::vector<Uint32> texels;
      texels.resize(static_cast<size_t>(count));
      if (v.step_value == 0 && v.step_rest == 0) {  // an upright picture: one texture row
        const Uint32* from = row_of(src, 0, v.value);
        for (int x = 0; x < count; ++x, u.next()) texels[static_cast<size_t>(x)] = from[u.value];
      } else {
        for (int x = 0; x < count; ++x, u.next(), v.next())
          texels[static_cast<size_t>(x)] = row_of(src, u.value, v.value)[0];
      }
      copy_modulated(texels.data(), line, count, c[0], colour, alpha);
      return;
    }
    Interpolated r(w0, w1, w2, t.step0, t.step1, t.step2, c[0].r, c[1].r, c[2].r, t.area);
    Interpolated g(w0, w1, w2, t.step0, t.step1, t.step2, c[0].g, c[1].g, c[2].g, t.area);
    Interpolated b(w0, w1, w2, t.step0, t.step1, t.step2, c[0].b, c[1].b, c[2].b, t.area);
    Interpolated a(w0, w1, w2, t.step0, t.step1, t.step2, c[0].a, c[1].a, c[2].a, t.area);
    for (int x = 0; x < count; ++x, u.next(), v.next(), r.next(), g.next(), b.next(), a.next()) {
      const SDL_Color m{static_cast<Uint8>(r.value), static_cast<Uint8>(g.value), static_cast<Uint8>(b.value),
                        static_cast<Uint8>(a.value)};
      line[x] = modulated(row_of(src, u.value, v.value)[0], line[x], m, colour, alpha);
    }
  });
  return true;
}

void copy_blended(const Uint32* src, Uint32* dst, int n) {
  int i = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128(), full = _mm_set1_epi16(255);
  auto pair = [&](__m128i s, __m128i d) {
    const __m128i a = four::alpha_lanes(s);
    return _mm_add_epi16(_mm_srli_epi16(_mm_mullo_epi16(s, four::colour_lanes_of(a)), 8),
                         _mm_srli_epi16(_mm_mullo_epi16(d, _mm_sub_epi16(full, a)), 8));
  };
  for (; i + 4 <= n; i += 4) {
    const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
    const __m128i a = _mm_srli_epi32(s, 24);
    const __m128i clear = _mm_cmpeq_epi32(a, zero);
    if (_mm_movemask_epi8(clear) == 0xffff) continue;
    const __m128i solid = _mm_cmpeq_epi32(a, _mm_set1_epi32(255));
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
    const __m128i mixed = _mm_packus_epi16(pair(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero)),
                                           pair(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero)));
    // A clear pixel leaves the target, a solid one replaces it, as blend() does.
    const __m128i out = _mm_or_si128(_mm_or_si128(_mm_and_si128(solid, s), _mm_and_si128(clear, d)),
                                     _mm_andnot_si128(_mm_or_si128(solid, clear), mixed));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), out);
  }
#endif
  for (; i < n; ++i) {
    const Uint32 s = src[i];
    if ((s >> 24) != 0) dst[i] = blend(dst[i], s);
  }
}

}  // namespace

namespace {
// The arithmetic copied here is SDL 2.26's software renderer's; another SDL keeps drawing its own.
bool linked_sdl_rounds_alike() {
  static const bool alike = [] {
    SDL_version v;
    SDL_GetVersion(&v);
    return v.major == 2 && v.minor == 26;
  }();
  return alike;
}
}  // namespace

bool can_draw(SDL_Renderer* r, SDL_Surface* target) {
  if (!linked_sdl_rounds_alike()) return false;
  if (!r || !target || !target->pixels || target->format->format != SDL_PIXELFORMAT_ARGB8888) return false;
  if (SDL_MUSTLOCK(target) || SDL_GetRenderTarget(r) != nullptr || SDL_RenderIsClipEnabled(r)) return false;
  float sx = 1, sy = 1;
  SDL_RenderGetScale(r, &sx, &sy);
  if (sx != 1.0f || sy != 1.0f) return false;
  SDL_Rect view;
  SDL_RenderGetViewport(r, &view);
  return view.x == 0 && view.y == 0 && view.w == target->w && view.h == target->h;
}

void draw(SDL_Renderer* r, SDL_Surface* target, SDL_BlendMode mode, const SDL_Vertex* verts, int vertex_count,
          const int* indices, int index_count, Bands* bands) {
  SDL_RenderFlush(r);
  Uint8 cr = 0, cg = 0, cb = 0, ca = 0;
  SDL_GetRenderDrawColor(r, &cr, &cg, &cb, &ca);
  Drawer d(r, target, verts, vertex_count, bands);
  SDL_BlendMode current = mode;
  int prev[3] = {-1, -1, -1};
  for (int i = 0; i + 2 < index_count; i += 3) {
    const int k[3] = {indices[i], indices[i + 1], indices[i + 2]};
    if (prev[0] == -1) {
      std::copy(k, k + 3, prev);
      continue;
    }
    int a = -1, b = -1;
    if (upright_quad(d, prev, k, a, b)) {
      const SDL_FPoint pa = d.at(a), pb = d.at(b);
      const SDL_FRect rect{pa.x, pa.y, pb.x - pa.x, pb.y - pa.y};
      if (rect.w != 0.0f && rect.h != 0.0f) {
        d.rectangle(rect, d.colour(k[0]));
        current = SDL_BLENDMODE_BLEND;
      }
      prev[0] = -1;
      continue;
    }
    d.triangle(prev, current);
    std::copy(k, k + 3, prev);
  }
  if (prev[0] != -1) d.triangle(prev, current);
  SDL_SetRenderDrawBlendMode(r, mode);
  SDL_SetRenderDrawColor(r, cr, cg, cb, ca);
}

}  // namespace bc::soft_raster

namespace bc::soft_raster {
namespace {

// Source pixel index for each target pixel along a row (or each row), as SDL's nearest
// scaler steps: 16.16 fixed point starting half a step in.
void nearest_steps(int src_n, int dst_n, std::vector<int>& out) {
  const int inc = (src_n << 16) / dst_n;
  out.resize(static_cast<size_t>(dst_n));
  Uint32 pos = static_cast<Uint32>(inc / 2);
  for (int i = 0; i < dst_n; ++i, pos += static_cast<Uint32>(inc))
    out[static_cast<size_t>(i)] = static_cast<int>(pos >> 16);
}

// SDL_PrivateUpperBlitScaled's clipping (in doubles, rounded), then the nearest blit with the
// generated blitter's rounding. False when SDL would refuse the sizes.
bool scaled_copy(const SDL_Surface* pixels, SDL_Rect from, SDL_Surface* target, SDL_Rect to, SDL_Color mod, bool colour,
                 bool alpha, SDL_Renderer* r) {
  const double scale_w = static_cast<double>(to.w) / from.w, scale_h = static_cast<double>(to.h) / from.h;
  double dx0 = to.x, dy0 = to.y, dx1 = dx0 + to.w, dy1 = dy0 + to.h;
  double sx0 = from.x, sy0 = from.y, sx1 = sx0 + from.w, sy1 = sy0 + from.h;
  if (sx0 < 0) dx0 -= sx0 * scale_w, sx0 = 0;
  if (sx1 > pixels->w) dx1 -= (sx1 - pixels->w) * scale_w, sx1 = pixels->w;
  if (sy0 < 0) dy0 -= sy0 * scale_h, sy0 = 0;
  if (sy1 > pixels->h) dy1 -= (sy1 - pixels->h) * scale_h, sy1 = pixels->h;
  SDL_Rect clip;
  SDL_GetClipRect(target, &clip);
  dx0 -= clip.x, dx1 -= clip.x, dy0 -= clip.y, dy1 -= clip.y;
  if (dx0 < 0) sx0 -= dx0 / scale_w, dx0 = 0;
  if (dx1 > clip.w) sx1 -= (dx1 - clip.w) / scale_w, dx1 = clip.w;
  if (dy0 < 0) sy0 -= dy0 / scale_h, dy0 = 0;
  if (dy1 > clip.h) sy1 -= (dy1 - clip.h) / scale_h, dy1 = clip.h;
  dx0 += clip.x, dx1 += clip.x, dy0 += clip.y, dy1 += clip.y;
  SDL_Rect fs{static_cast<int>(std::round(sx0)), static_cast<int>(std::round(sy0)),
              static_cast<int>(std::round(sx1 - sx0)), static_cast<int>(std::round(sy1 - sy0))};
  SDL_Rect fd{static_cast<int>(std::round(dx0)), static_cast<int>(std::round(dy0)),
              static_cast<int>(std::round(dx1 - dx0)), static_cast<int>(std::round(dy1 - dy0))};
  const SDL_Rect whole{0, 0, pixels->w, pixels->h};
  SDL_IntersectRect(&whole, &fs, &fs);
  SDL_IntersectRect(&clip, &fd, &fd);
  if (fd.w == 0 || fd.h == 0 || fs.w <= 0 || fs.h <= 0) return true;  // SDL: nothing to do
  if (fs.w > 0xffff || fs.h > 0xffff || fd.w > 0xffff || fd.h > 0xffff || fd.w < 0 || fd.h < 0) return false;
  SDL_RenderFlush(r);
  static thread_local std::vector<int> xs, ys;
  static thread_local std::vector<Uint32> row;
  nearest_steps(fs.w, fd.w, xs);
  nearest_steps(fs.h, fd.h, ys);
  row.resize(static_cast<size_t>(fd.w));
  for (int y = 0; y < fd.h; ++y) {
    const Uint32* s = row_of(pixels, fs.x, fs.y + ys[static_cast<size_t>(y)]);
    for (int x = 0; x < fd.w; ++x) row[static_cast<size_t>(x)] = s[xs[static_cast<size_t>(x)]];
    copy_modulated(row.data(), row_of(target, fd.x, fd.y + y), fd.w, mod, colour, alpha);
  }
  return true;
}

}  // namespace

bool copy_quad(SDL_Renderer* r, SDL_Surface* target, SDL_Texture* texture, const SDL_Surface* pixels,
               const SDL_Vertex verts[4]) {
  if (!texture || !pixels || pixels->format->format != SDL_PIXELFORMAT_ARGB8888) return false;
  Uint32 format = 0;
  int tw = 0, th = 0;
  SDL_BlendMode mode = SDL_BLENDMODE_NONE;
  if (SDL_QueryTexture(texture, &format, nullptr, &tw, &th) != 0 || format != SDL_PIXELFORMAT_ARGB8888 ||
      tw != pixels->w || th != pixels->h || SDL_GetTextureBlendMode(texture, &mode) != 0 || mode != SDL_BLENDMODE_BLEND)
    return false;
  // The pair as SDL's software path reads it: an upright rectangle of one colour.
  Drawer d(r, target, verts, 4);
  const int first[3] = {0, 1, 2}, second[3] = {0, 2, 3};
  int a = -1, b = -1;
  if (!upright_quad(d, first, second, a, b)) {
    // SDL draws the two triangles one by one (positions and texture coordinates in whole
    // pixels as its geometry queue takes them).
    Point pos[2][3], tex[2][3];
    SDL_Color col[2][3];
    for (int t = 0; t < 2; ++t)
      for (int k = 0; k < 3; ++k) {
        const SDL_Vertex& v = verts[t == 0 ? first[k] : second[k]];
        if (!to_point(v.position, pos[t][k])) return false;
        tex[t][k] = {static_cast<int>(v.tex_coord.x * static_cast<float>(tw)),
                     static_cast<int>(v.tex_coord.y * static_cast<float>(th))};
        col[t][k] = v.color;
      }
    // Both checked before either is drawn: all or nothing.
    for (int t = 0; t < 2; ++t) {
      const int64_t extent =
          std::max(std::abs(static_cast<int64_t>(tex[t][2].x)), std::abs(static_cast<int64_t>(tex[t][2].y)));
      const int64_t area = std::abs(static_cast<int64_t>(cross(pos[t][0], pos[t][1], pos[t][2].x, pos[t][2].y)));
      if (extent * area > 0x7fffffff) return false;
      for (int k = 0; k < 3; ++k)
        if (tex[t][k].x < 0 || tex[t][k].y < 0 || tex[t][k].x > tw || tex[t][k].y > th) return false;
    }
    SDL_RenderFlush(r);
    for (int t = 0; t < 2; ++t) (void)blit_triangle(target, pixels, pos[t], tex[t], col[t]);
    return true;
  }
  const SDL_Color col = verts[0].color;
  SDL_Rect src{static_cast<int>(verts[a].tex_coord.x * static_cast<float>(tw)),
               static_cast<int>(verts[a].tex_coord.y * static_cast<float>(th)), 0, 0};
  src.w = static_cast<int>(verts[b].tex_coord.x * static_cast<float>(tw) - static_cast<float>(src.x));
  src.h = static_cast<int>(verts[b].tex_coord.y * static_cast<float>(th) - static_cast<float>(src.y));
  if (src.w <= 0 || src.h <= 0) return false;  // flipped or empty: SDL's other branches
  SDL_SetTextureAlphaMod(texture, col.a);
  SDL_SetTextureColorMod(texture, col.r, col.g, col.b);
  const SDL_FRect dst_f{verts[a].position.x, verts[a].position.y, verts[b].position.x - verts[a].position.x,
                        verts[b].position.y - verts[a].position.y};
  // SDL_RenderCopyF: the source within the texture, the destination touching the viewport,
  // then whole pixels; only a copy at the source's own size is a plain blit.
  const SDL_Rect whole_texture{0, 0, tw, th};
  SDL_Rect from;
  if (!SDL_IntersectRect(&src, &whole_texture, &from)) return true;  // SDL draws nothing
  const SDL_FRect view{0, 0, static_cast<float>(target->w), static_cast<float>(target->h)};
  if (!SDL_HasIntersectionF(&dst_f, &view)) return true;
  SDL_Rect to{static_cast<int>(dst_f.x), static_cast<int>(dst_f.y), static_cast<int>(dst_f.w),
              static_cast<int>(dst_f.h)};
  const bool colour = (col.r & col.g & col.b) != 0xff, alpha = col.a != 0xff;
  if (from.w != to.w || from.h != to.h) {
    SDL_ScaleMode scaling = SDL_ScaleModeLinear;
    SDL_GetTextureScaleMode(texture, &scaling);
    if (scaling != SDL_ScaleModeNearest || to.x < 0 || to.y < 0 || to.x + to.w > target->w || to.y + to.h > target->h) {
      return false;  // SDL scales this one through a picture of its own
    }
    return scaled_copy(pixels, from, target, to, col, colour, alpha, r);
  }

  SDL_RenderFlush(r);
  // SDL_UpperBlit's clipping: the source to the picture, the destination to the clip rectangle.
  int sx = from.x, sy = from.y, w = from.w, h = from.h;
  if (sx < 0) w += sx, to.x -= sx, sx = 0;
  w = std::min(w, pixels->w - sx);
  if (sy < 0) h += sy, to.y -= sy, sy = 0;
  h = std::min(h, pixels->h - sy);
  SDL_Rect clip;
  SDL_GetClipRect(target, &clip);
  if (int dx = clip.x - to.x; dx > 0) w -= dx, to.x += dx, sx += dx;
  if (int dx = to.x + w - clip.x - clip.w; dx > 0) w -= dx;
  if (int dy = clip.y - to.y; dy > 0) h -= dy, to.y += dy, sy += dy;
  if (int dy = to.y + h - clip.y - clip.h; dy > 0) h -= dy;
  if (w <= 0 || h <= 0) return true;

  for (int y = 0; y < h; ++y) {
    const auto* s = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(pixels->pixels) +
                                                    static_cast<ptrdiff_t>(sy + y) * pixels->pitch) +
                    sx;
    auto* t = reinterpret_cast<Uint32*>(static_cast<Uint8*>(target->pixels) +
                                        static_cast<ptrdiff_t>(to.y + y) * target->pitch) +
              to.x;
    // Tinted or faded, SDL's generated blitter (divide by 255); else its MMX one.
    if (colour || alpha)
      copy_modulated(s, t, w, col, colour, alpha);
    else
      copy_blended(s, t, w);
  }
  return true;
}

}  // namespace bc::soft_raster
