/*
 * Eases a value towards a target as a damped spring, for a scalar and for a vector. The velocity
 * must persist between calls, as each step reads it and writes it back. Overshoot is tested
 * against the real target, not the clamped one.
 */
#include "engine/core/math.h"

namespace bc::mathf {

float smooth_damp(float current, float target, float& velocity, float smooth_time, float dt, float max_speed) {
  if (dt <= 0.0f) return current;
  smooth_time = std::max(0.0001f, smooth_time);
  float omega = 2.0f / smooth_time;
  float x = omega * dt;
  // Approximates exp(-x): x = 1 gives 1 / 2.715, about 0.368.
  float k = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  float offset = current - target;
  // Limits the pull: max_speed 4 and smooth_time 0.5 let an offset of -10 count as -2.
  float max_offset = max_speed * smooth_time;
  offset = std::clamp(offset, -max_offset, max_offset);
  float clamped_target = current - offset;
  float temp = (velocity + omega * offset) * dt;
  velocity = (velocity - omega * temp) * k;
  float result = clamped_target + (offset + temp) * k;
  if ((target - current > 0.0f) == (result > target)) {
    result = target;
    velocity = 0.0f;
  }
  return result;
}

Vec3 smooth_damp(Vec3 current, Vec3 target, Vec3& velocity, float smooth_time, float dt, float max_speed) {
  if (dt <= 0.0f) return current;
  smooth_time = std::max(0.0001f, smooth_time);
  float omega = 2.0f / smooth_time;
  float x = omega * dt;
  float k = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  Vec3 offset = current - target;
  float max_len = max_speed * smooth_time;
  float len = offset.length();
  if (len > max_len) offset = offset / len * max_len;
  Vec3 clamped_target = current - offset;
  Vec3 temp = (velocity + offset * omega) * dt;
  velocity = (velocity - temp * omega) * k;
  Vec3 result = clamped_target + (offset + temp) * k;
  // Positive when the step ended beyond the target, seen from the start.
  if (Vec3::dot(target - current, result - target) > 0.0f) {
    result = target;
    velocity = {};
  }
  return result;
}

}  // namespace bc::mathf
