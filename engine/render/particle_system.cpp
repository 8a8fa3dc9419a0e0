/*
 * Reads particle settings from JSON and runs the particles from birth to death. Each simulate step
 * ages and moves the live particles first, then emits the new ones for the stretch of time the
 * step covers, and last checks whether a finished run is to be announced. New particles are aged
 * to the step's end as they are made, so emission has to stay after the ageing or they would move
 * twice. time_, rate_carry_, emitting_ and run_open_ carry a run across steps, and play resets the
 * first two only when emission was off.
 */
#include "engine/render/particle_system.h"

#include <algorithm>
#include <cmath>

#include "engine/core/field_codec.h"
#include "engine/core/random.h"
#include "engine/core/world.h"
#include "engine/render/draw_list.h"
#include "engine/render/geometry.h"

namespace bc {

namespace {
constexpr Vec2 kGravity{0, -9.81f};
constexpr int kMaxParticleSegments = 24;

Color multiply(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

// Sets out to the value whose name equals the JSON string, matching case exactly. Anything else, a
// number included, reaches ctx.fail with text such as: one of "point", "circle", "cone".
template <class E, size_t N>
void load_enum(E& out, const nlohmann::json& j, LoadContext& ctx, const std::pair<const char*, E> (&names)[N]) {
  if (j.is_string())
    for (const auto& [n, v] : names)
      if (j.get_ref<const std::string&>() == n) {
        out = v;
        return;
      }
  std::string expected = "one of";
  for (size_t i = 0; i < N; ++i) expected += std::string(i ? ", \"" : " \"") + names[i].first + "\"";
  ctx.fail(expected);
}
}  // namespace

float FloatRange::draw() const { return random::range(min, max); }

// --- Data ------------------------------------------------------------------------------------

void FieldCodec<FloatRange>::load(FloatRange& out, const nlohmann::json& j, LoadContext& ctx) {
  // A two-element array gives its two ends; otherwise both reads see j itself, so 5 becomes [5,
  // 5]. An array of any other length is refused by the size check.
  auto a = json_float(j.is_array() && j.size() == 2 ? j[0] : j);
  auto b = json_float(j.is_array() && j.size() == 2 ? j[1] : j);
  if (!a || !b || (j.is_array() && j.size() != 2)) ctx.fail("a number or [min, max] within the range of a float");
  out = j.is_number() ? FloatRange(*a) : FloatRange(*a, *b);
}

void FieldCodec<ColorRange>::load(ColorRange& out, const nlohmann::json& j, LoadContext& ctx) {
  // A first element that is a number means one colour written as an array, so only a pair of
  // non-numbers is read as two colours.
  bool pair = j.is_array() && j.size() == 2 && !j[0].is_number();
  if (!pair) {
    Color c;
    FieldCodec<Color>::load(c, j, ctx);
    out = ColorRange(c);
    return;
  }
  {
    LoadContext::Scope s(ctx, "[0]");
    FieldCodec<Color>::load(out.a, j[0], ctx);
  }
  LoadContext::Scope s(ctx, "[1]");
  FieldCodec<Color>::load(out.b, j[1], ctx);
}

void FieldCodec<ParticleBurst>::load(ParticleBurst& out, const nlohmann::json& j, LoadContext& ctx) {
  if (!j.is_object()) ctx.fail("a burst {\"time\": seconds, \"count\": n or [min, max]}");
  for (auto it = j.begin(); it != j.end(); ++it) {
    LoadContext::Scope s(ctx, it.key());
    const auto& v = it.value();
    if (it.key() == "time")
      FieldCodec<float>::load(out.time, v, ctx);
    else if (it.key() == "cycles")
      FieldCodec<int>::load(out.cycles, v, ctx);
    else if (it.key() == "interval")
      FieldCodec<float>::load(out.interval, v, ctx);
    else if (it.key() == "count") {
      // A burst's count sizes the particle buffer: beyond this it is a broken file, not an effect.
      constexpr int kMaxBurst = 100000;
      auto in_range = [](const nlohmann::json& n) -> std::optional<int> {
        auto c = n.is_number_integer() ? json_integer_as<int>(n) : std::nullopt;
        return c && *c >= 0 && *c <= kMaxBurst ? c : std::nullopt;
      };
      auto lo = in_range(v.is_array() && v.size() == 2 ? v[0] : v);
      auto hi = in_range(v.is_array() && v.size() == 2 ? v[1] : v);
      if (!lo || !hi || (v.is_array() && v.size() != 2))
        ctx.fail("a count from 0 to " + std::to_string(kMaxBurst) + " or [min, max]");
      out.min_count = *lo;
      out.max_count = *hi;
    } else
      ctx.fail("a burst key: time, count, cycles or interval");
  }
}

void FieldCodec<EmissionShape>::load(EmissionShape& out, const nlohmann::json& j, LoadContext& ctx) {
  static const std::pair<const char*, EmissionShape> names[] = {
      {"point", EmissionShape::Point}, {"circle", EmissionShape::Circle}, {"cone", EmissionShape::Cone}};
  load_enum(out, j, ctx, names);
}

void FieldCodec<SimulationSpace>::load(SimulationSpace& out, const nlohmann::json& j, LoadContext& ctx) {
  static const std::pair<const char*, SimulationSpace> names[] = {{"local", SimulationSpace::Local},
                                                                  {"world", SimulationSpace::World}};
  load_enum(out, j, ctx, names);
}

void FieldCodec<ParticleShape>::load(ParticleShape& out, const nlohmann::json& j, LoadContext& ctx) {
  static const std::pair<const char*, ParticleShape> names[] = {{"circle", ParticleShape::Circle},
                                                                {"box", ParticleShape::Box}};
  load_enum(out, j, ctx, names);
}

// --- Playing ---------------------------------------------------------------------------------

void ParticleSystem::on_enable() {
  Renderer::on_enable();
  if (play_on_awake) {
    particles_.clear();
    // emitting_ goes false so that play sees a stopped system and rewinds; otherwise an object
    // enabled again in mid-run would go on from its old time.
    emitting_ = false;
    play();
  }
}

void ParticleSystem::update() { simulate(world().delta_time()); }

// Calling this while already emitting leaves the time and carry alone. run_open_ is what lets
// finish_if_done announce the end of this run.
void ParticleSystem::play() {
  if (!emitting_) {
    emitting_ = true;
    time_ = 0;
    rate_carry_ = 0;
  }
  run_open_ = true;
}

// The stop is not announced from here: a later simulate does that once the last particle is gone.
void ParticleSystem::stop(bool clear_particles) {
  emitting_ = false;
  if (clear_particles) particles_.clear();
}

void ParticleSystem::emit(int count) {
  for (int i = 0; i < count; ++i) emit_one(0);
}

Vec2 ParticleSystem::world_position(const Particle& p) const {
  if (simulation_space == SimulationSpace::World) return p.position;
  return Affine2::of(transform(), false).apply(p.position);
}

void ParticleSystem::simulate(float dt) {
  if (dt > 0) {
    Vec2 g = kGravity * gravity_modifier;
    if (simulation_space == SimulationSpace::Local) {
      Affine2 m = Affine2::of(transform(), false);
      // Dot products with the object's axes turn world gravity into its frame. Turned a quarter
      // counter-clockwise, ax is (0, 1) and ay is (-1, 0), so (0, -9.81) becomes (-9.81, 0).
      g = {Vec2::dot(g, m.ax), Vec2::dot(g, m.ay)};
    }
    std::erase_if(particles_, [dt, g](Particle& p) {
      p.age += dt;
      if (p.age >= p.lifetime) return true;
      // Exact for constant gravity, so the path does not depend on the frame rate.
      p.position += p.velocity * dt + g * (0.5f * dt * dt);
      p.velocity += g * dt;
      return false;
    });

    // The floor of one millisecond keeps the looping case below moving: with a duration of 0, end
    // would not shrink and the loop would not finish.
    const double d = std::max(duration, 1e-3f);
    double t = time_, end = time_ + dt;
    // Each turn covers the part of the step inside one cycle. With duration 5, time 4.9 and a step
    // of 0.3, a looping system emits for 4.9 to 5, then for 0 to 0.2, where the next step goes on.
    while (emitting_) {
      emit_window(t, std::min(end, d), end);
      if (end < d) {
        t = end;
        break;
      }
      if (!looping) {
        emitting_ = false;
        t = d;
        break;
      }
      t = 0;
      end -= d;
    }
    time_ = t;
  }
  finish_if_done();
}

void ParticleSystem::emit_window(double from, double to, double frame_end) {
  if (to <= from) return;
  for (const ParticleBurst& b : bursts) {
    for (int k = 0; k < std::max(b.cycles, 1); ++k) {
      double at = b.time + static_cast<double>(k) * b.interval;
      // The window holds from but not to, so a burst on the border of two steps fires once. Since
      // to stops at the duration, a burst at or past it does not fire.
      if (at < from || at >= to) continue;
      int lo = std::min(b.min_count, b.max_count), hi = std::max(b.min_count, b.max_count);
      int count = random::range(lo, hi + 1);
      for (int i = 0; i < count; ++i) emit_one(static_cast<float>(frame_end - at));
    }
  }
  if (rate_over_time > 0) {
    // The carry keeps the fraction of a particle left over. At rate 10, a window of 0.25 s gives
    // 2.5: two are emitted, 0.15 and 0.05 s before its end, and 0.5 is carried over.
    rate_carry_ += rate_over_time * (to - from);
    int n = static_cast<int>(std::floor(rate_carry_));
    rate_carry_ -= n;
    // Spaced 1/rate apart, the last one rate_carry_/rate before the window's end.
    for (int i = n - 1; i >= 0; --i) {
      double at = to - (rate_carry_ + i) / rate_over_time;
      emit_one(static_cast<float>(frame_end - at));
    }
  }
}

void ParticleSystem::emit_one(float pre_age) {
  if (static_cast<int>(particles_.size()) >= max_particles) return;
  Particle p;
  p.lifetime = start_lifetime.draw();
  float speed = start_speed.draw();
  p.start_size = start_size.draw();
  p.start_color = Color::lerp(start_color.a, start_color.b, random::value());

  Vec2 pos{}, dir{};
  float base = direction * kDeg2Rad;
  switch (shape) {
    case EmissionShape::Point: {
      float a = random::range(0.0f, 2.0f * kPi);
      dir = {std::cos(a), std::sin(a)};
      break;
    }
    case EmissionShape::Circle: {
      float a = random::range(0.0f, 2.0f * kPi);
      // The square root spreads particles evenly over the area: a draw of 0.25 lands at half the
      // radius, which encloses a quarter of the disc.
      float r = radius * std::sqrt(random::value());
      dir = {std::cos(a), std::sin(a)};
      pos = dir * r;
      break;
    }
    case EmissionShape::Cone: {
      float off = random::range(-radius, radius);
      pos = Vec2{-std::sin(base), std::cos(base)} * off;
      float a = base + random::range(-angle, angle) * kDeg2Rad;
      dir = {std::cos(a), std::sin(a)};
      break;
    }
  }
  // World particles take the object's pose only here, at birth, so moving it later leaves them
  // behind. Local ones stay in its frame.
  if (simulation_space == SimulationSpace::World) {
    Affine2 m = Affine2::of(transform(), false);
    pos = m.apply(pos);
    dir = m.apply_direction(dir);
  }
  p.position = pos;
  p.velocity = dir * speed;
  if (pre_age > 0) {
    if (pre_age >= p.lifetime) return;
    Vec2 g = kGravity * gravity_modifier;
    if (simulation_space == SimulationSpace::Local) {
      Affine2 m = Affine2::of(transform(), false);
      g = {Vec2::dot(g, m.ax), Vec2::dot(g, m.ay)};
    }
    p.age = pre_age;
    p.position += p.velocity * pre_age + g * (0.5f * pre_age * pre_age);
    p.velocity += g * pre_age;
  }
  particles_.push_back(p);
}

void ParticleSystem::finish_if_done() {
  if (!run_open_ || emitting_ || !particles_.empty()) return;
  // Cleared before the callbacks, so one that calls play opens a new run that will be announced in
  // its turn.
  run_open_ = false;
  // References are collected first because a callback may add or destroy components; those gone by
  // their turn are skipped.
  std::vector<Ref<Component>> targets;
  for (const auto& c : game_object().components()) targets.emplace_back(c.get());
  for (auto& t : targets)
    if (Component* c = t.get()) c->on_particle_system_stopped();
}

// --- Drawing ---------------------------------------------------------------------------------

bool ParticleSystem::world_bounds(Rect& out) const {
  if (particles_.empty()) return false;
  Affine2 m = Affine2::of(transform(), false);
  bool local = simulation_space == SimulationSpace::Local;
  // A value between two ends has no larger magnitude than the larger of them, so this covers the
  // size at every age.
  float grow = std::max({std::fabs(size_over_lifetime.min), std::fabs(size_over_lifetime.max), 0.0f});
  bool first = true;
  for (const Particle& p : particles_) {
    Vec2 w = local ? m.apply(p.position) : p.position;
    float h = std::fabs(p.start_size) * grow * 0.5f;
    Rect r{w - Vec2{h, h}, w + Vec2{h, h}};
    if (first)
      out = r;
    else {
      out.expand(r.min);
      out.expand(r.max);
    }
    first = false;
  }
  return true;
}

void ParticleSystem::draw(DrawList& out, const View& view) const {
  thread_local std::vector<Vec2> contour;
  Affine2 m = Affine2::of(transform(), false);
  bool local = simulation_space == SimulationSpace::Local;
  Rect screen_rect = view.world_rect();
  for (const Particle& p : particles_) {
    float t = p.lifetime > 0 ? std::clamp(p.age / p.lifetime, 0.0f, 1.0f) : 1.0f;
    float size = p.start_size * size_over_lifetime.lerp(t);
    Color c = multiply(p.start_color, Color::lerp(color_over_lifetime.a, color_over_lifetime.b, t));
    if (size <= 0 || c.a <= 0) continue;
    Vec2 w = local ? m.apply(p.position) : p.position;
    float h = size * 0.5f;
    if (!screen_rect.overlaps({w - Vec2{h, h}, w + Vec2{h, h}})) continue;
    Vec2 s = view.to_screen(w);
    float r_px = h * view.pixels_per_unit;
    // Both outlines are built in screen pixels, so boxes do not turn with the object.
    if (particle_shape == ParticleShape::Box)
      geom::box(contour, s, {r_px, r_px});
    else
      geom::ellipse(contour, s, {r_px, r_px}, std::min(geom::circle_segments(r_px), kMaxParticleSegments));
    out.fill(contour, nullptr, c);
  }
}

}  // namespace bc
