#pragma once
// Easing curves for tweens: map progress t in [0, 1] to an eased fraction. Every curve gives
// exactly 0 at t = 0 and exactly 1 at t = 1, except Punch and Shake, which swing out and come
// back to exactly 0 (they end where they started).
#include <optional>
#include <string_view>

namespace bc {

enum class Ease {
  Linear,
  InQuad,
  OutQuad,
  InOutQuad,
  InCubic,
  OutCubic,
  InOutCubic,
  InQuart,
  OutQuart,
  InOutQuart,
  InQuint,
  OutQuint,
  InOutQuint,
  InSine,
  OutSine,
  InOutSine,
  InExpo,
  OutExpo,
  InOutExpo,
  InBack,
  OutBack,
  InOutBack,
  InElastic,
  OutElastic,
  InOutElastic,
  InBounce,
  OutBounce,
  InOutBounce,
  Spring,  // overshoots and settles on 1
  Punch,   // out towards 1 and back to 0 with a decaying wobble
  Shake,   // four decaying swings about 0
};

/// The eased fraction at progress t; t is clamped to [0, 1].
[[nodiscard]] float ease_value(Ease e, float t);

/// The value the curve ends on: 1, or 0 for Punch and Shake.
[[nodiscard]] float ease_end(Ease e);

/// "linear", "easeInCubic", "easeOutBack", ... (the usual tweening names); nullopt when unknown.
[[nodiscard]] std::optional<Ease> ease_from_name(std::string_view name);

}  // namespace bc
