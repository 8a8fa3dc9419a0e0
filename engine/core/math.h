#pragma once
// Plain value types shared by every engine room and the game: vectors, quaternions, colours,
// and the smoothing helpers the game's motion relies on. Units: metres, seconds, degrees
// where a name says "deg", radians otherwise.
#include <algorithm>
#include <cmath>
#include <cstdint>

namespace bc {

inline constexpr float kPi = 3.14159265358979323846f;
inline constexpr float kDeg2Rad = kPi / 180.0f;
inline constexpr float kRad2Deg = 180.0f / kPi;

struct Vec2 {
  float x = 0, y = 0;
  constexpr Vec2() = default;
  constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
  constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
  constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
  constexpr Vec2 operator-() const { return {-x, -y}; }
  constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
  constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
  Vec2& operator+=(Vec2 o) {
    x += o.x;
    y += o.y;
    return *this;
  }
  Vec2& operator-=(Vec2 o) {
    x -= o.x;
    y -= o.y;
    return *this;
  }
  Vec2& operator*=(float s) {
    x *= s;
    y *= s;
    return *this;
  }
  [[nodiscard]] float length() const { return std::sqrt(x * x + y * y); }
  [[nodiscard]] constexpr float sqr_length() const { return x * x + y * y; }
  [[nodiscard]] Vec2 normalized() const {
    float l = length();
    return l > 1e-5f ? *this / l : Vec2{};
  }
  static constexpr float dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
  static constexpr float cross(Vec2 a, Vec2 b) { return a.x * b.y - a.y * b.x; }
  /// Approximate equality: within 0.00001.
  constexpr bool operator==(Vec2 o) const { return (*this - o).sqr_length() < 1e-10f; }
};
constexpr Vec2 operator*(float s, Vec2 v) { return v * s; }

struct Vec3 {
  float x = 0, y = 0, z = 0;
  constexpr Vec3() = default;
  constexpr Vec3(float x_, float y_, float z_ = 0) : x(x_), y(y_), z(z_) {}
  constexpr Vec3(Vec2 v) : x(v.x), y(v.y), z(0) {}  // NOLINT: widening from the plane is natural
  constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
  constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
  constexpr Vec3 operator-() const { return {-x, -y, -z}; }
  constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
  constexpr Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
  Vec3& operator+=(Vec3 o) {
    x += o.x;
    y += o.y;
    z += o.z;
    return *this;
  }
  Vec3& operator-=(Vec3 o) {
    x -= o.x;
    y -= o.y;
    z -= o.z;
    return *this;
  }
  Vec3& operator*=(float s) {
    x *= s;
    y *= s;
    z *= s;
    return *this;
  }
  [[nodiscard]] constexpr Vec2 xy() const { return {x, y}; }
  [[nodiscard]] float length() const { return std::sqrt(x * x + y * y + z * z); }
  [[nodiscard]] constexpr float sqr_length() const { return x * x + y * y + z * z; }
  [[nodiscard]] Vec3 normalized() const {
    float l = length();
    return l > 1e-5f ? *this / l : Vec3{};
  }
  static constexpr float dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
  static constexpr Vec3 cross(Vec3 a, Vec3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
  }
  static constexpr Vec3 scale(Vec3 a, Vec3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
  static float distance(Vec3 a, Vec3 b) { return (a - b).length(); }
  static constexpr Vec3 lerp(Vec3 a, Vec3 b, float t) {
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
    return a + (b - a) * t;
  }
  static constexpr Vec3 lerp_unclamped(Vec3 a, Vec3 b, float t) { return a + (b - a) * t; }
  /// At most max_delta along the line from current to target, never past the target.
  static Vec3 move_towards(Vec3 current, Vec3 target, float max_delta) {
    Vec3 d = target - current;
    float len = d.length();
    if (len <= max_delta || len == 0.0f) return target;
    return current + d / len * max_delta;
  }
  static constexpr Vec3 zero() { return {0, 0, 0}; }
  static constexpr Vec3 one() { return {1, 1, 1}; }
  static constexpr Vec3 up() { return {0, 1, 0}; }
  static constexpr Vec3 right() { return {1, 0, 0}; }
  static constexpr Vec3 forward() { return {0, 0, 1}; }
  /// Approximate equality: within 0.00001.
  constexpr bool operator==(Vec3 o) const { return (*this - o).sqr_length() < 1e-10f; }
};
constexpr Vec3 operator*(float s, Vec3 v) { return v * s; }

/// Rotation as a unit quaternion (x, y, z, w).
struct Quat {
  float x = 0, y = 0, z = 0, w = 1;
  constexpr Quat() = default;
  constexpr Quat(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
  static constexpr Quat identity() { return {}; }
  static Quat angle_axis(float deg, Vec3 axis) {
    Vec3 a = axis.normalized();
    float h = deg * kDeg2Rad * 0.5f, s = std::sin(h);
    return {a.x * s, a.y * s, a.z * s, std::cos(h)};
  }
  /// Rotation about z only, the usual case in this planar game.
  static Quat from_z_deg(float deg) { return angle_axis(deg, {0, 0, 1}); }
  /// Applied in the order z, x, y (as the game's editor data assumes).
  static Quat euler(float x_deg, float y_deg, float z_deg) {
    return angle_axis(y_deg, {0, 1, 0}) * angle_axis(x_deg, {1, 0, 0}) * angle_axis(z_deg, {0, 0, 1});
  }
  constexpr Quat operator*(Quat o) const {
    return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y - x * o.z + y * o.w + z * o.x,
            w * o.z + x * o.y - y * o.x + z * o.w, w * o.w - x * o.x - y * o.y - z * o.z};
  }
  constexpr Vec3 operator*(Vec3 v) const {
    Vec3 q{x, y, z};
    Vec3 t = Vec3::cross(q, v) * 2.0f;
    return v + t * w + Vec3::cross(q, t);
  }
  [[nodiscard]] constexpr Quat inverse() const { return {-x, -y, -z, w}; }
  [[nodiscard]] Quat normalized() const {
    // Most rotations come here unit length to the bit: a length of exactly 1 divides nothing.
    const float sq = x * x + y * y + z * z + w * w;
    if (sq == 1.0f) return *this;
    const float l = std::sqrt(sq);
    if (l == 1.0f) return *this;
    return l > 0 ? Quat{x / l, y / l, z / l, w / l} : Quat{};
  }
  /// Euler angles in degrees, each wrapped into [0, 360).
  [[nodiscard]] Vec3 euler_deg() const;
  /// Signed rotation about z folded into [0, 360): 2·atan2(z, w).
  [[nodiscard]] float z_deg() const;
  static float angle_deg(Quat a, Quat b);
  static Quat slerp(Quat a, Quat b, float t);
};

/// Wraps an angle in degrees into [0, 360).
inline float wrap_deg360(float deg) {
  float r = std::fmod(deg, 360.0f);
  if (r < 0) r += 360.0f;
  if (r >= 360.0f) r -= 360.0f;
  return r;
}
/// Wraps an angle in degrees into (-180, 180].
inline float wrap_deg180(float deg) {
  float r = wrap_deg360(deg);
  return r > 180.0f ? r - 360.0f : r;
}

inline float Quat::z_deg() const { return wrap_deg360(2.0f * std::atan2(z, w) * kRad2Deg); }

inline Vec3 Quat::euler_deg() const {
  // Inverse of euler(): y·x·z order.
  float sinx = 2.0f * (w * x - y * z);
  sinx = std::clamp(sinx, -1.0f, 1.0f);
  float ex = std::asin(sinx);
  float ey, ez;
  if (std::fabs(sinx) < 0.99999f) {
    ey = std::atan2(2.0f * (w * y + x * z), 1.0f - 2.0f * (x * x + y * y));
    ez = std::atan2(2.0f * (w * z + x * y), 1.0f - 2.0f * (x * x + z * z));
  } else {
    ey = std::atan2(-2.0f * (x * z - w * y), 1.0f - 2.0f * (y * y + z * z));
    ez = 0;
  }
  return {wrap_deg360(ex * kRad2Deg), wrap_deg360(ey * kRad2Deg), wrap_deg360(ez * kRad2Deg)};
}

inline float Quat::angle_deg(Quat a, Quat b) {
  float d = std::fabs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w);
  return 2.0f * std::acos(std::min(d, 1.0f)) * kRad2Deg;
}

inline Quat Quat::slerp(Quat a, Quat b, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  float d = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  if (d < 0) {
    b = {-b.x, -b.y, -b.z, -b.w};
    d = -d;
  }
  if (d > 0.9995f) {
    return Quat{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t}
        .normalized();
  }
  float th = std::acos(d), s = std::sin(th);
  float wa = std::sin((1 - t) * th) / s, wb = std::sin(t * th) / s;
  return {a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb};
}

/// RGBA colour, components 0..1.
struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  constexpr Color() = default;
  constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}
  static constexpr Color lerp(Color p, Color q, float t) {
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
    return {p.r + (q.r - p.r) * t, p.g + (q.g - p.g) * t, p.b + (q.b - p.b) * t, p.a + (q.a - p.a) * t};
  }
  constexpr bool operator==(const Color&) const = default;
  static constexpr Color white() { return {1, 1, 1, 1}; }
  static constexpr Color black() { return {0, 0, 0, 1}; }
  static constexpr Color clear() { return {0, 0, 0, 0}; }
};

namespace mathf {
inline float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
inline float lerp(float a, float b, float t) { return a + (b - a) * clamp01(t); }
inline float move_towards(float current, float target, float max_delta) {
  if (std::fabs(target - current) <= max_delta) return target;
  return current + (target > current ? max_delta : -max_delta);
}
/// Critically damped smoothing that never overshoots. With dt == 0 the current value is
/// returned and the velocity kept (dt is 0 whenever the time scale is 0).
float smooth_damp(float current, float target, float& velocity, float smooth_time, float dt,
                  float max_speed = INFINITY);
Vec3 smooth_damp(Vec3 current, Vec3 target, Vec3& velocity, float smooth_time, float dt, float max_speed = INFINITY);
}  // namespace mathf

}  // namespace bc
