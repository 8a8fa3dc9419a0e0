#pragma once
// Particles: bursts and continuous emission, simulated in scaled time with bc::random, drawn
// as feathered circles or squares. A system that stops (a one-shot that has run its duration,
// or stop()) sends on_particle_system_stopped() to every component of its object once its
// last particle is gone; pools use that to take effects back.
#include <string>
#include <vector>

#include "engine/core/load_context.h"
#include "engine/render/renderer.h"

namespace bc {

/// A value drawn uniformly from [min, max] ("5" or "[2, 5]" in data).
struct FloatRange {
  float min = 0, max = 0;
  FloatRange() = default;
  FloatRange(float v) : min(v), max(v) {}  // NOLINT: a constant is a range
  FloatRange(float a, float b) : min(a), max(b) {}
  [[nodiscard]] float draw() const;
  [[nodiscard]] float lerp(float t) const { return min + (max - min) * t; }
};

/// Two colours: a random pick between them, or the two ends of a gradient.
struct ColorRange {
  Color a = Color::white(), b = Color::white();
  ColorRange() = default;
  ColorRange(Color c) : a(c), b(c) {}  // NOLINT: a single colour is a range
  ColorRange(Color x, Color y) : a(x), b(y) {}
};

struct ParticleBurst {
  float time = 0;  // seconds into each cycle of the system
  int min_count = 0, max_count = 0;
  int cycles = 1;          // repeats of the burst
  float interval = 0.01f;  // seconds between repeats
};

enum class EmissionShape { Point, Circle, Cone };
enum class SimulationSpace { Local, World };
enum class ParticleShape { Circle, Box };

struct Particle {
  Vec2 position;  // world units, in the simulation space
  Vec2 velocity;
  float age = 0, lifetime = 1;
  float start_size = 1;
  Color start_color;
};

class ParticleSystem : public Renderer {
 public:
  // Main.
  float duration = 5;
  bool looping = true;
  bool play_on_awake = true;
  int max_particles = 1000;
  FloatRange start_lifetime{5};
  FloatRange start_speed{5};
  FloatRange start_size{1};
  ColorRange start_color;
  /// Multiplies world gravity (0, -9.81).
  float gravity_modifier = 0;
  SimulationSpace simulation_space = SimulationSpace::Local;
  // Emission.
  float rate_over_time = 10;
  std::vector<ParticleBurst> bursts;
  // Shape: point (all directions), circle (inside radius, outward), cone (along direction,
  // spread by angle either side, from a base of 2 × radius).
  EmissionShape shape = EmissionShape::Cone;
  float radius = 0;
  float angle = 25;      // degrees either side of direction
  float direction = 90;  // degrees in the object's frame; 90 is up
  // Over the lifetime (two-point gradients): multiply the start colour and size.
  ColorRange color_over_lifetime;
  FloatRange size_over_lifetime{1};
  // Drawing.
  ParticleShape particle_shape = ParticleShape::Circle;

  /// Starts (or restarts after a stop) emitting from the beginning of the duration.
  void play();
  /// Stops emitting; live particles run out. With clear, they are removed too.
  void stop(bool clear = false);
  void clear() { particles_.clear(); }
  /// Emits count particles now, whether or not the system is playing.
  void emit(int count);
  /// Advances the simulation by dt seconds (the frame callback does this in scaled time).
  void simulate(float dt);

  [[nodiscard]] bool is_playing() const { return emitting_; }
  /// Playing, or particles left.
  [[nodiscard]] bool is_alive() const { return emitting_ || !particles_.empty(); }
  [[nodiscard]] int particle_count() const { return static_cast<int>(particles_.size()); }
  /// Live particles; positions in the simulation space (local: the object's frame without scale).
  [[nodiscard]] const std::vector<Particle>& particles() const { return particles_; }
  /// World position of a particle.
  [[nodiscard]] Vec2 world_position(const Particle& p) const;
  /// Seconds into the current cycle.
  [[nodiscard]] float time() const { return static_cast<float>(time_); }

  [[nodiscard]] bool world_bounds(Rect& out) const override;
  void draw(DrawList& out, const View& view) const override;

  void on_enable() override;
  void update() override;

 private:
  void emit_window(double from, double to, double frame_end);
  void emit_one(float pre_age);
  void finish_if_done();

  std::vector<Particle> particles_;
  double time_ = 0;
  double rate_carry_ = 0;
  bool emitting_ = false;
  bool run_open_ = false;  // played and its stop not yet announced
};

template <>
struct FieldCodec<FloatRange> {
  static std::string type_name() { return "range"; }
  static void load(FloatRange& out, const nlohmann::json& j, LoadContext& ctx);
};
template <>
struct FieldCodec<ColorRange> {
  static std::string type_name() { return "colour range"; }
  static void load(ColorRange& out, const nlohmann::json& j, LoadContext& ctx);
};
template <>
struct FieldCodec<ParticleBurst> {
  static std::string type_name() { return "burst"; }
  static void load(ParticleBurst& out, const nlohmann::json& j, LoadContext& ctx);
};
template <>
struct FieldCodec<EmissionShape> {
  static std::string type_name() { return "emission shape"; }
  static void load(EmissionShape& out, const nlohmann::json& j, LoadContext& ctx);
};
template <>
struct FieldCodec<SimulationSpace> {
  static std::string type_name() { return "simulation space"; }
  static void load(SimulationSpace& out, const nlohmann::json& j, LoadContext& ctx);
};
template <>
struct FieldCodec<ParticleShape> {
  static std::string type_name() { return "particle shape"; }
  static void load(ParticleShape& out, const nlohmann::json& j, LoadContext& ctx);
};

}  // namespace bc
